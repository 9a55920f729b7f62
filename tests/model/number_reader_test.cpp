#include "model/number_reader.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

namespace alloy {
namespace {

struct RealCase {
  const char* input;
  ReadStatus status;
  double value;        // when status is value
  const char* rest;    // what is left for the next read
};

const RealCase kRealCases[] = {
    {"  1000\n", ReadStatus::value, 1000.0, "\n"},
    {"-12.5 x", ReadStatus::value, -12.5, " x"},
    {"+.5", ReadStatus::value, 0.5, ""},
    {"5.", ReadStatus::value, 5.0, ""},
    {"1e3", ReadStatus::value, 1000.0, ""},
    {"2E-2,", ReadStatus::value, 0.02, ","},
    {"1e+", ReadStatus::value, 1.0, "e+"},
    {"1e", ReadStatus::value, 1.0, "e"},
    {"0x10", ReadStatus::value, 0.0, "x10"},
    {"1.0000005", ReadStatus::value, 1.0000005, ""},
    {"\t\r\n 7\t8", ReadStatus::value, 7.0, "\t8"},
    {"4e-320", ReadStatus::value, 4e-320, ""},     // subnormal, correctly rounded
    {"-1e-400", ReadStatus::value, -0.0, ""},      // underflow reads as zero
    {"1e400 9", ReadStatus::out_of_range, 0.0, " 9"},
    {"-1e999", ReadStatus::out_of_range, 0.0, ""},
    {"inf", ReadStatus::not_a_number, 0.0, "inf"},
    {"nan", ReadStatus::not_a_number, 0.0, "nan"},
    {"-x", ReadStatus::not_a_number, 0.0, "-x"},
    {".e5", ReadStatus::not_a_number, 0.0, ".e5"},
    {"abc", ReadStatus::not_a_number, 0.0, "abc"},
    {"   \n\t", ReadStatus::end_of_input, 0.0, ""},
    {"", ReadStatus::end_of_input, 0.0, ""},
};

TEST(InputReader, ReadsRealsByTheLongestNumberPrefix) {
  for (const RealCase& c : kRealCases) {
    const std::string input = c.input;
    InputReader reader(input);
    double value = -123.0;
    EXPECT_EQ(reader.read_real(value), c.status) << c.input;
    if (c.status == ReadStatus::value) {
      EXPECT_EQ(value, c.value) << c.input;
      EXPECT_EQ(std::signbit(value), std::signbit(c.value)) << c.input;
    } else {
      EXPECT_EQ(value, -123.0) << "nothing may be stored for " << c.input;
    }
    EXPECT_EQ(input.substr(reader.position()), c.rest) << c.input;
  }
}

TEST(InputReader, IntegerThenRealSplitsADecimal) {
  InputReader reader(std::string("2.5\n"));
  std::int32_t choice = 0;
  double real = 0.0;
  ASSERT_EQ(reader.read_integer(choice), ReadStatus::value);
  EXPECT_EQ(choice, 2);
  ASSERT_EQ(reader.read_real(real), ReadStatus::value);
  EXPECT_EQ(real, 0.5);
  EXPECT_EQ(reader.read_real(real), ReadStatus::end_of_input);
}

TEST(InputReader, IntegersOutside32BitsAreOutOfRange) {
  struct Case {
    const char* input;
    ReadStatus status;
    std::int32_t value;
  } cases[] = {
      {"2147483647", ReadStatus::value, 2147483647},
      {"-2147483648", ReadStatus::value, INT32_MIN},
      {"2147483648", ReadStatus::out_of_range, 0},
      {"4294967297", ReadStatus::out_of_range, 0},  // would wrap around to 1
      {"-4294967295", ReadStatus::out_of_range, 0},
      {"000000000000000000000000000003", ReadStatus::value, 3},
      {"99999999999999999999999999999", ReadStatus::out_of_range, 0},
      {"+1", ReadStatus::value, 1},
      {"+", ReadStatus::not_a_number, 0},
      {"1e3", ReadStatus::value, 1},
  };
  for (const Case& c : cases) {
    InputReader reader{std::string(c.input)};
    std::int32_t value = 0;
    EXPECT_EQ(reader.read_integer(value), c.status) << c.input;
    EXPECT_EQ(value, c.value) << c.input;
  }
}

TEST(InputReader, DiscardLineDropsOnlyTheCurrentLine) {
  InputReader reader(std::string("abc 12\n34\n"));
  double value = 0.0;
  EXPECT_EQ(reader.read_real(value), ReadStatus::not_a_number);
  reader.discard_line();
  ASSERT_EQ(reader.read_real(value), ReadStatus::value);
  EXPECT_EQ(value, 34.0);
}

TEST(InputReader, LongRunsOfDigitsConvertCorrectly) {
  // 0.1 written with a million digits of which only the first matter.
  std::string digits = "0.1" + std::string(1000000, '0') + "1";
  InputReader reader(digits);
  double value = 0.0;
  ASSERT_EQ(reader.read_real(value), ReadStatus::value);
  EXPECT_EQ(value, 0.1);
  EXPECT_EQ(reader.position(), digits.size());
}

TEST(InputReader, ReadsAStreamLazily) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fputs("  12 junk\n-3.5e1", file);
  std::rewind(file);
  InputReader reader(file);
  double value = 0.0;
  ASSERT_EQ(reader.read_real(value), ReadStatus::value);
  EXPECT_EQ(value, 12.0);
  EXPECT_EQ(reader.read_real(value), ReadStatus::not_a_number);
  reader.discard_line();
  ASSERT_EQ(reader.read_real(value), ReadStatus::value);
  EXPECT_EQ(value, -35.0);
  EXPECT_EQ(reader.read_real(value), ReadStatus::end_of_input);
  EXPECT_EQ(reader.source_error(), 0);
  std::fclose(file);
}

}  // namespace
}  // namespace alloy
