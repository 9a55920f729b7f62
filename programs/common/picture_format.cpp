#include "picture_format.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace alloy::tools {
namespace {

constexpr std::string_view PNG_SIGNATURE("\x89PNG\r\n\x1a\n", 8);
// The last chunk of every PNG: length 0, type IEND, its CRC.
constexpr std::string_view PNG_END("\0\0\0\0IEND\xae\x42\x60\x82", 12);

bool starts_with(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

const char* format_name(PictureFormat format) {
  switch (format) {
    case PictureFormat::png:
      return "PNG";
    case PictureFormat::pdf:
      return "PDF";
    case PictureFormat::svg:
      break;
  }
  return "SVG";
}

const char* format_word(PictureFormat format) {
  switch (format) {
    case PictureFormat::png:
      return "png";
    case PictureFormat::pdf:
      return "pdf";
    case PictureFormat::svg:
      break;
  }
  return "svg";
}

bool format_from_word(std::string_view word, PictureFormat& format) {
  for (PictureFormat f : {PictureFormat::svg, PictureFormat::png, PictureFormat::pdf}) {
    if (word == format_word(f)) {
      format = f;
      return true;
    }
  }
  return false;
}

bool format_from_extension(std::string_view path, PictureFormat& format) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return false;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return format_from_word(extension, format);
}

bool picture_complete(PictureFormat format, std::string_view head, std::string_view tail) {
  switch (format) {
    case PictureFormat::png:
      return starts_with(head, PNG_SIGNATURE) && ends_with(tail, PNG_END);
    case PictureFormat::pdf:
      return starts_with(head, "%PDF-") && tail.find("%%EOF") != std::string_view::npos;
    case PictureFormat::svg:
      break;
  }
  return tail.find("</svg>") != std::string_view::npos;
}

bool picture_file_complete(PictureFormat format, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return false;
  const auto size = static_cast<std::size_t>(info.st_size);
  std::string head(std::min(size, PICTURE_HEAD_BYTES), '\0');
  std::string tail(std::min(size, PICTURE_TAIL_BYTES), '\0');
  const auto read_at = [&](std::string& bytes, std::size_t offset) {
    return ::pread(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
           static_cast<ssize_t>(bytes.size());
  };
  return read_at(head, 0) && read_at(tail, size - tail.size()) &&
         picture_complete(format, head, tail);
}

}  // namespace alloy::tools
