// Running gnuplot: the picture takes the target's place only when gnuplot
// succeeded and the picture is whole; otherwise the former one stays.
#include "gnuplot.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "program_output.hpp"
#include "support.hpp"

namespace alloy::tools {
namespace {

using namespace testing;

using test_support::gnuplot_installed;

// Whether this gnuplot has the terminal.
bool has_terminal(const std::string& terminal) {
  return std::system(("echo 'set terminal " + terminal + "' | gnuplot > /dev/null 2>&1").c_str()) ==
         0;
}

// A stand-in for gnuplot: a shell script that reads its input and runs body.
fs::path fake_gnuplot(const WorkingScratchFolder& scratch, const std::string& body) {
  const fs::path program = scratch.path() / "fake-gnuplot";
  write_file(program, "#!/bin/sh\ncat > /dev/null\n" + body);
  fs::permissions(program, fs::perms::owner_all);
  return program;
}

class RenderPicture : public ::testing::Test {
 protected:
  void SetUp() override { ignore_broken_pipes(); }
};

TEST_F(RenderPicture, DrawsEachFormatWithTheRealGnuplot) {
  if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
  struct Case {
    PictureFormat format;
    const char* terminal;
    const char* name;
    const char* start;
  };
  for (const Case& c : {Case{PictureFormat::svg, "svg size 300,200", "p.svg", "<?xml"},
                        Case{PictureFormat::png, "pngcairo size 300,200", "p.png", "\x89PNG"},
                        Case{PictureFormat::pdf, "pdfcairo size 3,2", "p.pdf", "%PDF-"}}) {
    if (!has_terminal(c.terminal)) {
      ADD_FAILURE() << "gnuplot has no terminal " << c.terminal << " (Debian: gnuplot-nox has it)";
      continue;
    }
    WorkingScratchFolder scratch;
    write_file(scratch.path() / c.name, "former picture");
    const std::string script =
        std::string("set terminal ") + c.terminal + "\nset output\nplot sin(x) title 'sin'\n";
    const RenderResult result = render_picture(script, scratch.path() / c.name, c.format);
    EXPECT_TRUE(result.ok()) << c.name << ": " << result.error;
    EXPECT_EQ(result.messages, "") << c.name;
    EXPECT_EQ(read_file(scratch.path() / c.name).rfind(c.start, 0), 0u) << c.name;
    EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{c.name});
  }
}

TEST_F(RenderPicture, GnuplotsOwnReasonAndTheFormerPictureInPlace) {
  if (!gnuplot_installed()) GTEST_SKIP() << "gnuplot is not installed";
  WorkingScratchFolder scratch;
  write_file(scratch.path() / "broken.svg", "former picture");
  const RenderResult result =
      render_picture("set terminal svg\nset output\nplot $Nothing using 1:2 with lines\n",
                     scratch.path() / "broken.svg", PictureFormat::svg);
  EXPECT_FALSE(result.program_missing);
  EXPECT_EQ(result.error.rfind("gnuplot failed with exit status ", 0), 0u) << result.error;
  EXPECT_NE(result.error.find("no datablock named $Nothing"), std::string::npos) << result.error;
  EXPECT_EQ(result.error.find('\n'), std::string::npos);
  EXPECT_EQ(read_file(scratch.path() / "broken.svg"), "former picture");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"broken.svg"});
}

TEST_F(RenderPicture, AMissingGnuplotLeavesTheFormerPicture) {
  WorkingScratchFolder scratch;
  write_file(scratch.path() / "p.svg", "former picture");
  const RenderResult result = render_picture("plot x\n", scratch.path() / "p.svg",
                                             PictureFormat::svg, "no-such-gnuplot-program");
  EXPECT_TRUE(result.program_missing);
  EXPECT_EQ(result.error,
            "cannot run no-such-gnuplot-program: not found (install gnuplot; on Debian the "
            "package gnuplot-nox)");
  EXPECT_EQ(read_file(scratch.path() / "p.svg"), "former picture");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"p.svg"});
}

TEST_F(RenderPicture, APictureCutShortIsAnErrorForItsFormat) {
  WorkingScratchFolder scratch;
  const fs::path program = fake_gnuplot(scratch, "printf '\\211PNG\\r\\n\\032\\n'\nexit 0\n");
  const RenderResult result =
      render_picture("plot x\n", scratch.path() / "p.png", PictureFormat::png, program.string());
  EXPECT_EQ(result.error, "gnuplot exited without writing a complete PNG picture");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"fake-gnuplot"});
}

TEST_F(RenderPicture, APictureTheTargetCannotTakeIsAnError) {
  WorkingScratchFolder scratch;
  const fs::path program = fake_gnuplot(scratch, "printf '<svg>\\n</svg>\\n'\n");
  std::string error;
  struct Case {
    fs::path target;
    const char* error;
  };
  for (const Case& c :
       {Case{"/dev/full", "cannot write: No space left on device"},
        Case{scratch.path() / "none" / "p.svg", "cannot open: No such file or directory"},
        Case{scratch.path(), "cannot open: Is a directory"}}) {
    const RenderResult result = render_picture("plot x\n", c.target, PictureFormat::svg, program);
    EXPECT_EQ(result.error, c.error) << c.target;
  }
  const RenderResult to_null = render_picture("plot x\n", "/dev/null", PictureFormat::svg, program);
  EXPECT_TRUE(to_null.ok()) << to_null.error;
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"fake-gnuplot"});
}

}  // namespace
}  // namespace alloy::tools
