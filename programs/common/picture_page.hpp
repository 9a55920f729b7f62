// The page the tools draw their pictures on, in each format.
//
// A picture is laid out once, in the SVG's pixels: a page of width x height
// pixels with text `font` pixels high.  The PNG is the same page at twice
// the pixels, for a slide; the PDF is the same page at 100 pixels to the
// inch.  In every format a text keeps its size relative to the page, so that
// a text placed to fit in the SVG fits in the PNG and the PDF as well.
#pragma once

#include <string>
#include <string_view>

#include "picture_format.hpp"

namespace alloy::tools {

struct Page {
  int width = 900;
  int height = 650;
  double font = 14;  // the text of tics, labels and keys, in pixels
};

// How many PNG pixels a pixel of the page is.
inline constexpr int PNG_SCALE = 2;

class PictureTerminal {
 public:
  PictureTerminal(PictureFormat format, Page page) : format_(format), page_(page) {}

  PictureFormat format() const { return format_; }
  const Page& page() const { return page_; }

  // The script's first lines: the terminal with the page's size and font,
  // the picture to gnuplot's standard output ("set output" without a name),
  // texts taken as they are (no enhanced-text markup) and in UTF-8.
  std::string setup() const;

  // A font of `pixels` on the page, as the terminal measures it:
  // "sans-serif,14" in the SVG.
  std::string font(double pixels) const;

 private:
  PictureFormat format_;
  Page page_;
};

// A text as a gnuplot string expression: runs of characters in single
// quotes, where gnuplot takes every character as it is (no backslash
// escapes, no `command` substitution, no @macro), each quote made by
// sprintf and each line break joined in as "\n":
// 'it'.sprintf('%c',39).'s'."\n".'next'.  Other control characters become
// blanks, and bytes that are not UTF-8 the replacement character U+FFFD.
std::string gnuplot_string(std::string_view text);

}  // namespace alloy::tools
