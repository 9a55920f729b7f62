// What counts as a whole picture of each format.
#include "picture_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace alloy::tools {
namespace {

using namespace std::string_literals;

TEST(PictureComplete, ByTheStartAndEndOfEachFormat) {
  const std::string png_start = "\x89PNG\r\n\x1a\n"s;
  const std::string png_end = "\0\0\0\0IEND\xae\x42\x60\x82"s;
  struct Case {
    PictureFormat format;
    std::string head, tail;
    bool complete;
  };
  const Case cases[] = {
      {PictureFormat::svg, "<?xml ve", "</g>\n</svg>\n\n", true},
      {PictureFormat::svg, "<?xml ve", "<g id=\"gnuplot_plot_1\">\n", false},
      {PictureFormat::svg, "", "", false},
      {PictureFormat::png, png_start, "IDAT..." + png_end, true},
      {PictureFormat::png, png_start, png_end + "x", false},                      // data after IEND
      {PictureFormat::png, png_start, "\0\0\x20\0IDAT\x01\x02\x03\x04"s, false},  // cut short
      {PictureFormat::png, "\x89PNG\r\n\x1a"s, png_end, false},                   // no signature
      {PictureFormat::pdf, "%PDF-1.5", "startxref\n1234\n%%EOF\n", true},
      {PictureFormat::pdf, "%PDF-1.5", "0000001234 00000 n \n", false},
      {PictureFormat::pdf, "<svg>", "%%EOF\n", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(picture_complete(c.format, c.head, c.tail), c.complete)
        << format_name(c.format) << " " << ::testing::PrintToString(c.head) << " "
        << ::testing::PrintToString(c.tail);
  }
}

TEST(PictureFormat, FromTheOptionsWordAndTheFilesExtension) {
  struct Case {
    const char* text;
    bool word_ok;
    bool extension_ok;
    PictureFormat format;  // when ok
  };
  const Case cases[] = {
      {"svg", true, false, PictureFormat::svg},      {"png", true, false, PictureFormat::png},
      {"pdf", true, false, PictureFormat::pdf},      {"PNG", false, false, PictureFormat::png},
      {"d.png", false, true, PictureFormat::png},    {"out/D.PDF", false, true, PictureFormat::pdf},
      {"a.b/d.Svg", false, true, PictureFormat::svg}, {"d.png.txt", false, false, PictureFormat::svg},
      {"png", true, false, PictureFormat::png},      {"dir.png/d", false, false, PictureFormat::svg},
      {".png", false, true, PictureFormat::png},     {"d.", false, false, PictureFormat::svg},
      {"", false, false, PictureFormat::svg},
  };
  for (const Case& c : cases) {
    PictureFormat format = PictureFormat::pdf == c.format ? PictureFormat::svg : PictureFormat::pdf;
    const PictureFormat before = format;
    EXPECT_EQ(format_from_word(c.text, format), c.word_ok) << c.text;
    EXPECT_EQ(format, c.word_ok ? c.format : before) << c.text;
    format = before;
    EXPECT_EQ(format_from_extension(c.text, format), c.extension_ok) << c.text;
    EXPECT_EQ(format, c.extension_ok ? c.format : before) << c.text;
  }
  for (PictureFormat f : {PictureFormat::svg, PictureFormat::png, PictureFormat::pdf}) {
    PictureFormat back = PictureFormat::svg;
    EXPECT_TRUE(format_from_word(format_word(f), back));
    EXPECT_EQ(back, f);
  }
}

}  // namespace
}  // namespace alloy::tools
