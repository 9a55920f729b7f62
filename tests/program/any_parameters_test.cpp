// No parameter set and no temperature makes the program loop: interaction
// parameters from -1e6 to 1e6 J/mol typed at the prompts, one temperature or
// a sweep from 1 K to 1e4 K, each run ended by the runner if it takes more
// than a few seconds.  Whatever the check of the tangent says goes to
// standard error as warnings of the known forms, and the calculation ends.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "program_runner.hpp"

namespace program_test {
namespace {

std::string typed_parameters(double l_alpha, double l_beta) {
  std::ostringstream typed;
  typed << "2 " << l_alpha << ' ' << l_beta << " 0 0 0 0 10000 12.5 15000 10 ";
  return typed.str();
}

RunResult run_bounded(const ScratchFolder& dir, const std::string& input) {
  return test_support::run_program(BINARY_ALLOY_EXE, {.folder = dir.path(),
                                                      .input = input,
                                                      .inherit_environment = false,
                                                      .leak_check = false,
                                                      .timeout = std::chrono::seconds(10)});
}

// Every line on standard error is a warning about a tangent or energies.
void expect_only_warnings(const std::string& err) {
  static const std::regex warning(
      "binary-alloy: warning: at ([^ ]+ K|[0-9]+ of [0-9]+ solved temperatures) "
      "(the tangent is not a stable equilibrium|the check could not decide whether the tangent is a stable "
      "equilibrium) \\(.*\\); binary-alloy-diagram maps the stable diagram");
  for (const std::string& line : lines_of(err)) EXPECT_TRUE(std::regex_match(line, warning)) << line;
}

const double kInteractions[] = {-1e6, -2e4, 0.0, 900.0, 2e4, 3e4, 1e5, 1e6};

TEST(AnyParameters, OneTemperatureEnds) {
  for (const double l_alpha : kInteractions) {
    for (const double l_beta : kInteractions) {
      for (const double t : {1.0, 300.0, 945.0, 1000.0, 1400.0, 1e4}) {
        ScratchFolder dir;
        std::ostringstream input;
        input << typed_parameters(l_alpha, l_beta) << "1 " << t << '\n';
        const RunResult run = run_bounded(dir, input.str());
        SCOPED_TRACE(input.str());
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.status, 0);
        const bool solved = run.out.find("\nIteration = ") != std::string::npos;
        EXPECT_NE(solved, run.out.find("CANNOT SOLVE THIS PROBLEM") != std::string::npos);
        EXPECT_EQ(count_of(dir.read("Line(SingleT).txt"), "\n"), solved ? 1001 : 0);
        expect_only_warnings(run.err);
        EXPECT_LE(count_of(run.err, "\n"), 1);
      }
    }
  }
}

// The issue's own commands: L(alpha) = 30000 at 1000 K, and a sweep through
// every temperature where the search for a bracket looped.
TEST(AnyParameters, SweepEnds) {
  for (const double l_alpha : kInteractions) {
    for (const double l_beta : kInteractions) {
      ScratchFolder dir;
      const std::string input = typed_parameters(l_alpha, l_beta) + "2 1 10000 500\n";
      const RunResult run = run_bounded(dir, input);
      SCOPED_TRACE(input);
      ASSERT_FALSE(run.timed_out);
      EXPECT_EQ(run.status, 0);
      // 1, 501, ..., 9501: 20 temperatures, each a row or NO SOLUTION.
      EXPECT_EQ(count_of(run.out, "\tNO SOLUTION\n") + count_of(dir.read("Line(MultiT).txt"), "\n") - 2, 20);
      expect_only_warnings(run.err);
    }
  }
  for (const char* input : {"2 30000 1500 0 0 0 0 10000 12.5 15000 10 2 800 1500 1\n",
                            "2 900 20000 0 0 0 0 10000 12.5 15000 10 2 800 1000 0.5\n"}) {
    ScratchFolder dir;
    const RunResult run = run_bounded(dir, input);
    SCOPED_TRACE(input);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0);
    expect_only_warnings(run.err);
  }
}

}  // namespace
}  // namespace program_test
