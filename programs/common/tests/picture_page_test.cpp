// The page in each format, and texts that reach gnuplot as they are.
#include "picture_page.hpp"

#include <gtest/gtest.h>


#include "gnuplot.hpp"
#include "program_output.hpp"
#include "support.hpp"

namespace alloy::tools {
namespace {

using namespace testing;

using test_support::gnuplot_installed;

TEST(PictureTerminal, ThePageAtItsSizeInEachFormat) {
  const Page page{900, 650, 14};
  struct Case {
    PictureFormat format;
    const char* terminal;  // the start of the script
    const char* font;      // of 14 pixels
  };
  for (const Case& c : {Case{PictureFormat::svg, "set terminal svg size 900,650 fixed enhanced font \"sans-serif,14\"",
                             "sans-serif,14"},
                        Case{PictureFormat::png, "set terminal pngcairo size 1800,1300 enhanced font \"sans-serif,10.5\"",
                             "sans-serif,10.5"},
                        Case{PictureFormat::pdf, "set terminal pdfcairo size 9in,6.5in enhanced font \"sans-serif,15.12\"",
                             "sans-serif,15.12"}}) {
    const PictureTerminal terminal(c.format, page);
    const std::string setup = terminal.setup();
    EXPECT_EQ(setup.rfind(c.terminal, 0), 0u) << setup;
    // The picture goes to standard output: no file name in the script.
    EXPECT_NE(setup.find("\nset output\n"), std::string::npos) << setup;
    EXPECT_EQ(terminal.font(14), c.font);
  }
}

TEST(GnuplotString, EveryCharacterReachesThePictureAsItIs) {
  EXPECT_EQ(gnuplot_string("plain"), "'plain'");
  EXPECT_EQ(gnuplot_string("it's\nnext\tline"), "'it'.sprintf('%c',39).'s'.\"\\n\".'next line'");
  EXPECT_EQ(gnuplot_string(""), "''");
  if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
  ignore_broken_pipes();
  // A backquoted command in a double-quoted gnuplot string would run; an @
  // would start a macro and a backslash an escape.
  const std::string text = "it's `echo RAN` \"q\" \\ @name $x\nsecond''";
  WorkingScratchFolder scratch;
  const PictureTerminal terminal(PictureFormat::svg, Page{});
  const std::string script = terminal.setup() + "name = 'MACRO'\nset label 1 " + gnuplot_string(text) +
                             " at 0, 0 noenhanced\nplot x notitle\n";
  const RenderResult result = render_picture(script, scratch.path() / "t.svg", PictureFormat::svg);
  ASSERT_TRUE(result.ok()) << result.error;
  const std::string svg = read_file(scratch.path() / "t.svg");
  EXPECT_NE(svg.find("<text>it's `echo RAN` \"q\" \\ @name $x</text>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<text>second''</text>"), std::string::npos);
  EXPECT_EQ(svg.find("RAN<"), std::string::npos);
  EXPECT_EQ(svg.find("MACRO"), std::string::npos);
}

}  // namespace
}  // namespace alloy::tools
