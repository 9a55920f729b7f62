// The tables the calculations write, and what happens when one cannot be
// written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "program_runner.hpp"

namespace program_test {
namespace {

TEST(SingleTemperatureTables, SampleSetAt1000K) {
  ScratchFolder dir;
  ASSERT_EQ(dir.run("1 1 1000\n").status, 0);
  const auto curve = lines_of(dir.read("G_Curve.txt"));
  ASSERT_EQ(curve.size(), 1001u);
  EXPECT_EQ(curve[0], "X(B)\tG(alpha)\tG(beta)\t(T=1000K)");
  EXPECT_EQ(curve[2], "0.001\t-64.845773\t-2556.746373");
  EXPECT_EQ(curve[1000], "0.999\t-64.845773\t4928.253627");

  const auto line = lines_of(dir.read("Line(SingleT).txt"));
  ASSERT_EQ(line.size(), 1001u);
  EXPECT_EQ(line[0], "X(B)\tY");
  EXPECT_EQ(line[1], std::string(21, '-'));
  EXPECT_EQ(line[2], "0.001\t-4465.685826");
  EXPECT_EQ(line[1000], "0.999\t-6781.115211");
  // Every row lies on Y = aX + b with the printed coefficients.
  const double a = -2320.069524, b = -4463.365757;
  for (std::size_t k = 2; k < line.size(); ++k) {
    const double x = std::strtod(line[k].c_str(), nullptr);
    const double y = std::strtod(line[k].c_str() + line[k].find('\t') + 1, nullptr);
    EXPECT_NEAR(y, a * x + b, 2e-6) << line[k];
  }
}

TEST(SingleTemperatureTables, UnsolvedTemperatureEmptiesAnEarlierLine) {
  ScratchFolder dir;
  ASSERT_EQ(dir.run("1 1 1000\n").status, 0);
  ASSERT_EQ(lines_of(dir.read("Line(SingleT).txt")).size(), 1001u);
  const RunResult run = dir.run("1 1 300\n");
  EXPECT_EQ(run.status, 0);  // ran to its end, unsolved
  EXPECT_TRUE(fs::exists(dir / "Line(SingleT).txt"));
  EXPECT_EQ(fs::file_size(dir / "Line(SingleT).txt"), 0u);
  EXPECT_EQ(lines_of(dir.read("G_Curve.txt")).size(), 1001u);
}

TEST(SingleTemperatureTables, At1200K) {
  ScratchFolder dir;
  const RunResult run = dir.run("1 1 1200\n");
  EXPECT_NE(run.out.find("X1 = 0.701807\nX2 = 0.504784\nIteration = 8\n"), std::string::npos);
  EXPECT_NE(run.out.find("a(dG(X(B)) = 8176.583879\nb(Mu(A)) = -11629.521020\n"), std::string::npos);
}

// A table that cannot be created or written: one line on standard error with
// the file and the reason, a non-zero exit, and no claim that it was made.
TEST(UnwritableTables, AreReportedAndNeverClaimed) {
  const bool have_full = fs::exists("/dev/full");
  const struct {
    const char* input;
    const char* file;
    bool full_device;  // a link to /dev/full in place of a directory
    const char* error;
  } cases[] = {
      {"1 1 1000\n", "G_Curve.txt", false, "binary-alloy: cannot create G_Curve.txt: Is a directory\n"},
      {"1 1 1000\n", "Line(SingleT).txt", false,
       "binary-alloy: cannot create Line(SingleT).txt: Is a directory\n"},
      {"1 1 1000\n", "G_Curve.txt", true, "binary-alloy: cannot write G_Curve.txt: No space left on device\n"},
      {"1 1 1000\n", "Line(SingleT).txt", true,
       "binary-alloy: cannot write Line(SingleT).txt: No space left on device\n"},
      {"1 2 900 1200 100\n", "Line(MultiT).txt", false,
       "binary-alloy: cannot create Line(MultiT).txt: Is a directory\n"},
      {"1 2 900 1200 100\n", "Line(MultiT).txt", true,
       "binary-alloy: cannot write Line(MultiT).txt: No space left on device\n"},
  };
  for (const auto& c : cases) {
    if (c.full_device && !have_full) continue;
    ScratchFolder dir;
    if (c.full_device) {
      fs::create_symlink("/dev/full", dir / c.file);
    } else {
      fs::create_directory(dir / c.file);
    }
    const RunResult run = dir.run(c.input);
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out.find(std::string("'") + c.file + "' Has Been Generated"), std::string::npos) << c.file;
  }
}

}  // namespace
}  // namespace program_test
