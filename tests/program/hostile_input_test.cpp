// Whatever arrives on standard input, the program ends by itself, never
// crashes, and writes whole lines on standard error: the reasons for refused
// answers and warnings, and a failure as the last line.
#include <gtest/gtest.h>

#include <random>

#include "program_runner.hpp"

namespace program_test {
namespace {

// Exit 0 or 1; every line on standard error is one of the program's own,
// short and whole; exit 1 has at least the failure's line.
void expect_clean_ending(const RunResult& run, const std::string& what) {
  ASSERT_TRUE(run.status == 0 || run.status == 1) << what << ": status " << run.status << "\n" << run.err;
  if (run.status == 1) {
    EXPECT_FALSE(run.err.empty()) << what;
  }
  EXPECT_TRUE(run.err.empty() || run.err.back() == '\n') << what;
  for (const std::string& line : lines_of(run.err)) {
    EXPECT_EQ(line.rfind("binary-alloy: ", 0), 0u) << what << ": " << line;
    EXPECT_LT(line.size(), 300u) << what << ": " << line.substr(0, 300);
  }
}

TEST(HostileInput, VeryLongLines) {
  const std::size_t mega = 4u << 20;
  const struct {
    std::string input;
    const char* what;
    const char* error;  // nullptr when the run completes
  } cases[] = {
      {std::string(mega, '7'), "digits at the first menu", "\"Select mode\""},
      {"1 1 " + std::string(mega, '9'), "digits as a temperature", "\"Input the temperature(K)\""},
      {"1 1 0." + std::string(mega, '0') + "1\n", "a tiny temperature", nullptr},
      {std::string(mega, ' '), "blanks", "\"Select mode\""},
      {std::string(mega, '\n'), "line ends", "\"Select mode\""},
      {"1 " + std::string(mega, 'x'), "one word", "\"Select mode\""},
      {"1 2 300 " + std::string(mega, '-') + "\n400 10\n", "signs", nullptr},
  };
  for (const auto& c : cases) {
    ScratchFolder dir;
    const RunResult run = dir.run(c.input);
    expect_clean_ending(run, c.what);
    if (c.error == nullptr) {
      EXPECT_EQ(run.status, 0) << c.what;
    } else {
      EXPECT_NE(run.err.find(c.error), std::string::npos) << c.what << ": " << run.err;
    }
  }
}

// Random bytes, and random bytes after a valid start, with fixed seeds so a
// failure can be reproduced.
TEST(HostileInput, RandomBytes) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 generator(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string input = seed % 3 == 0 ? "1 1 " : seed % 3 == 1 ? "2 " : "";
    const std::size_t length = 1000u * seed;
    while (input.size() < length) input += static_cast<char>(byte(generator));
    ScratchFolder dir;
    const RunResult run = dir.run(input);
    expect_clean_ending(run, "seed " + std::to_string(seed));
  }
}

TEST(HostileInput, NumbersOfEveryShapeAtEachPrompt) {
  const std::string answers[] = {"-0",   "+0", "1e-400", "4e-320", "-1e-320", "1e308", "-1e308", "0x1p3",
                                 "1e+",  ".",  "-",      "+.5e-1", "99999999999999999999", "\xff\xfe",
                                 std::string("\0 5", 3)};
  for (const std::string& answer : answers) {
    for (const std::string& prefix : {std::string(""), std::string("1 "), std::string("1 1 "), std::string("1 2 "),
                                      std::string("1 2 900 "), std::string("2 ")}) {
      ScratchFolder dir;
      const RunResult run = dir.run(prefix + answer + "\n", /*leak_check=*/false);
      expect_clean_ending(run, prefix + answer);
    }
  }
}

}  // namespace
}  // namespace program_test
