#include "platform/file_names.hpp"

#include <cstddef>

namespace alloy::platform {
namespace {

// The length of the valid UTF-8 sequence starting at text[i] (shortest
// form, no surrogates, at most U+10FFFF), or 0 when there is none.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80;  // the bounds of the second byte
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  }
  return length;
}

// Characters that would break or hide part of a line: C0 controls, DEL,
// the C1 controls U+0080..U+009F, and U+2028, U+2029.
bool is_control(std::string_view character) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(character[k]); };
  if (character.size() == 1) return byte(0) < 0x20 || byte(0) == 0x7F;
  if (character.size() == 2) return byte(0) == 0xC2 && byte(1) < 0xA0;
  return character == "\u2028" || character == "\u2029";
}

void append_hex_byte(std::string& out, unsigned char b) {
  const char* digits = "0123456789ABCDEF";
  out += "\\x";
  out += digits[b >> 4];
  out += digits[b & 0xF];
}

// The text with its control characters and invalid bytes escaped, and with
// `quoted` also '"' and '\\' (for a text between double quotes).
std::string escaped(std::string_view name, bool quoted) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t length = utf8_length(name, i);
    if (length == 0) {
      append_hex_byte(out, static_cast<unsigned char>(name[i]));
      ++i;
      continue;
    }
    const std::string_view character = name.substr(i, length);
    i += length;
    if (quoted && (character == "\"" || character == "\\")) {
      out += '\\';
      out += character;
    } else if (character == "\n") {
      out += "\\n";
    } else if (character == "\r") {
      out += "\\r";
    } else if (character == "\t") {
      out += "\\t";
    } else if (character == "\u2028") {
      out += "\\u2028";
    } else if (character == "\u2029") {
      out += "\\u2029";
    } else if (is_control(character)) {
      for (char c : character) append_hex_byte(out, static_cast<unsigned char>(c));
    } else {
      out += character;
    }
  }
  return out;
}

// Whether the text is valid UTF-8 without control characters.
bool plain(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_length(text, i);
    if (length == 0 || is_control(text.substr(i, length))) return false;
    i += length;
  }
  return true;
}

}  // namespace

std::string quote_file_name(std::string_view name) { return plain(name) ? std::string(name) : quote_text(name); }

std::string quote_text(std::string_view name) {
  std::string out = "\"";
  out += escaped(name, true);
  out += '"';
  return out;
}

std::string escape_controls(std::string_view text) { return plain(text) ? std::string(text) : escaped(text, false); }

std::string valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_length(text, i);
    if (length == 0) {
      out += "\uFFFD";
      ++i;
    } else {
      out += text.substr(i, length);
      i += length;
    }
  }
  return out;
}

}  // namespace alloy::platform
