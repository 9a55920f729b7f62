#include "picture_page.hpp"

#include "calc/format.hpp"
#include "platform/file_names.hpp"

namespace alloy::tools {
namespace {

// Font sizes as each terminal takes them, per pixel of the page: the SVG in
// pixels; pngcairo in points at 96 to the inch, then times its fontscale;
// pdfcairo in its own points, measured on its pages (a text of size 10
// spans 6.66 points per em).
constexpr double PNG_POINTS_PER_PIXEL = 0.75;
constexpr double PDF_POINTS_PER_PIXEL = 1.08;

}  // namespace

std::string PictureTerminal::font(double pixels) const {
  double size = pixels;
  if (format_ == PictureFormat::png) size = pixels * PNG_POINTS_PER_PIXEL;
  if (format_ == PictureFormat::pdf) size = pixels * PDF_POINTS_PER_PIXEL;
  // Two decimals at most: the size is a number gnuplot reads back.
  size = static_cast<double>(static_cast<long>(size * 100 + 0.5)) / 100;
  return "sans-serif," + format_shortest(size);
}

std::string PictureTerminal::setup() const {
  const std::string font_option = " enhanced font \"" + font(page_.font) + "\"";
  std::string s = "set terminal ";
  switch (format_) {
    case PictureFormat::svg:
      s += "svg size " + std::to_string(page_.width) + "," + std::to_string(page_.height) +
           " fixed" + font_option + " linewidth 1";
      break;
    case PictureFormat::png:
      s += "pngcairo size " + std::to_string(page_.width * PNG_SCALE) + "," +
           std::to_string(page_.height * PNG_SCALE) + font_option + " fontscale " +
           std::to_string(PNG_SCALE) + " linewidth " + std::to_string(PNG_SCALE) + " pointscale " + std::to_string(PNG_SCALE) +
           " rounded";
      break;
    case PictureFormat::pdf:
      // 100 pixels of the page to the inch; lines and points as thick as in
      // the SVG shown at that size.
      s += "pdfcairo size " + format_shortest(page_.width / 100.0) + "in," +
           format_shortest(page_.height / 100.0) + "in" + font_option + " linewidth 2 rounded";
      break;
  }
  s += " background rgb \"white\"\n";
  s += "set output\n";
  s += "set encoding utf8\n";
  return s;
}

std::string gnuplot_string(std::string_view text) {
  // Runs of plain characters in single quotes.  A quote is made by sprintf,
  // so that none stands in the script outside its pair: gnuplot misreads a
  // doubled quote at a string's end, and a quote inside double quotes throws
  // its search for `commands` and @macros out of step.
  std::string s;
  bool open = false;
  auto piece = [&](const char* special) {
    if (open) s += '\'';
    open = false;
    if (!s.empty()) s += '.';
    s += special;
  };
  // Bytes that are not UTF-8 would make an SVG that is not XML.
  for (const char c : platform::valid_utf8(text)) {
    if (c == '\'') {
      piece("sprintf('%c',39)");
    } else if (c == '\n') {
      piece("\"\\n\"");
    } else {
      if (!open) {
        if (!s.empty()) s += '.';
        s += '\'';
        open = true;
      }
      s += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c;
    }
  }
  if (open) s += '\'';
  return s.empty() ? "''" : s;
}

}  // namespace alloy::tools
