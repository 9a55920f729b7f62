#include "calc/format.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace alloy {
namespace {

struct FixedCase {
  double value;
  int decimals;
  const char* expected;
};

// Where the C library's printf differs, the expected text says so.
const FixedCase kFixedCases[] = {
    {700.5, 0, "701"},    // halves away from zero (printf: 700)
    {2.5, 0, "3"},        // printf: 2
    {-2.5, 0, "-3"},
    {0.5, 0, "1"},        // printf: 0
    {273.15, 0, "273"},
    {0.1, 0, "0"},
    {-0.4, 0, "-0"},      // the sign survives rounding to zero
    {-0.0, 2, "-0.00"},
    {0.0, 6, "0.000000"},
    {1.0000005, 6, "1.000001"},  // 17 digits give 1.0000005000000000 (printf: 1.000000)
    {9.9999995, 6, "9.999999"},  // 17 digits give 9.9999994999999997
    {99.5, 0, "100"},     // carry into a new leading digit
    {0.9995, 3, "1.000"}, // 17 digits 0.99950000000000006
    {1e23, 6, "99999999999999992000000.000000"},
    {123456789012345678.0, 2, "123456789012345680.00"},
    {0.001234, 6, "0.001234"},
    {0.0000004, 6, "0.000000"},
    {-0.0000006, 6, "-0.000001"},
    {1e-300, 6, "0.000000"},
    {0.9990000000000008, 3, "0.999"},
    {-64.84577312, 6, "-64.845773"},
    {1000.0, 2, "1000.00"},
    {300.9, 2, "300.90"},
    {std::numeric_limits<double>::infinity(), 6, "inf"},
    {-std::numeric_limits<double>::infinity(), 2, "-inf"},
    {std::numeric_limits<double>::quiet_NaN(), 6, "nan"},
};

TEST(FormatFixed, MatchesTheConventionsExactly) {
  for (const FixedCase& c : kFixedCases) {
    EXPECT_EQ(format_fixed(c.value, c.decimals), c.expected) << c.value << " with " << c.decimals;
  }
}

TEST(FormatFixed, LargestDoubleHasSeventeenDigitsThenZeros) {
  EXPECT_EQ(format_fixed(1.7976931348623157e308, 0), "17976931348623157" + std::string(292, '0'));
  EXPECT_EQ(format_fixed(-1.7976931348623157e308, 1), "-17976931348623157" + std::string(292, '0') + ".0");
}

namespace format_test {

// Marsaglia's xorshift: the same random doubles on every machine.
std::uint64_t xorshift(std::uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

}  // namespace format_test

// The 17 significant digits are std::to_chars's, ties to even included
// (1 + 2^-17 = 1.00000762939453125 gives ...312, not ...313): random
// doubles of every magnitude the tables hold, and such ties, printed with
// all 17 digits and compared with the scientific text.
TEST(FormatFixed, SeventeenDigitsAreToCharsDigits) {
  std::uint64_t state = 88172645463325252ULL;
  auto next = [&state] { return format_test::xorshift(state); };
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) {
    const double fraction = static_cast<double>(next() >> 11) / 9007199254740992.0;  // [0, 1)
    values.push_back(std::ldexp(0.5 + 0.5 * fraction, static_cast<int>(next() % 84) - 24));
  }
  for (int k = 1; k < 2000; k += 2) {
    values.push_back(1.0 + std::ldexp(k, -17));
    values.push_back(std::ldexp(1.0 + std::ldexp(k, -17), 10));
    values.push_back(1000.0 + std::ldexp(k, -14));
  }
  for (const double value : values) {
    char sci[40];
    const auto end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 16).ptr;
    std::string digits(1, sci[0]);
    digits.append(sci + 2, 16);
    const int exponent = std::atoi(std::string(sci + 19, end).c_str());
    if (exponent < -6 || exponent > 16) continue;
    std::string expected;
    if (exponent >= 0) {
      const auto point = static_cast<std::size_t>(exponent) + 1;
      expected.append(digits, 0, point);
      if (exponent < 16) expected.append(1, '.').append(digits, point, std::string::npos);
    } else {
      expected.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    }
    ASSERT_EQ(format_fixed(value, 16 - exponent), expected) << sci;
  }
}

TEST(FormatFixed, AppendsWithoutDisturbingWhatIsThere) {
  std::string text = "X1 = ";
  append_fixed(text, 0.42680912, 6);
  text += '\t';
  append_integer(text, -2147483648LL);
  EXPECT_EQ(text, "X1 = 0.426809\t-2147483648");
}

// Where at most 17 significant digits are printed and no halfway case
// arises, the text must agree with printf, which is correctly rounded: a
// sweep over many magnitudes and precisions.
TEST(FormatFixed, AgreesWithPrintfAwayFromHalves) {
  double value = 1.2345678901234e-7;
  for (int i = 0; i < 400; ++i, value *= -1.37) {
    for (int decimals : {0, 2, 3, 6}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%.*f", decimals, value);
      if (std::fabs(value) * std::pow(10.0, decimals) >= 1e16) continue;
      // Skip the halfway cases of the 17-digit decimal, where the two differ
      // by design: the digits beyond the field are 5 then zeros.
      char sci[40];
      std::snprintf(sci, sizeof sci, "%.16e", std::fabs(value));
      const std::string digits = std::string(1, sci[0]) + std::string(sci + 2, 16);
      const int keep = std::atoi(sci + 19) + 1 + decimals;
      if (keep >= 0 && keep < 17 && digits[keep] == '5' &&
          digits.find_first_not_of('0', keep + 1) == std::string::npos) {
        continue;
      }
      EXPECT_EQ(format_fixed(value, decimals), expected) << value;
    }
  }
}

// The fixed field from the 17 digits, spelt out on text: to_chars's 17
// significant digits, rounded to the field half away from zero.
std::string fixed_from_seventeen_digits(double value, int decimals) {
  char sci[40];
  const auto end = std::to_chars(sci, sci + sizeof sci, std::fabs(value), std::chars_format::scientific, 16).ptr;
  const int point = std::atoi(std::string(sci + 19, end).c_str()) + 1;  // digits before the point
  const auto before = static_cast<std::size_t>(std::max(point, 0));
  std::string digits(point < 0 ? static_cast<std::size_t>(-point) : 0, '0');
  digits += sci[0];
  digits.append(sci + 2, 16);
  digits.resize(std::max(digits.size(), before + static_cast<std::size_t>(decimals) + 1), '0');
  std::string kept = digits.substr(0, before + static_cast<std::size_t>(decimals));
  if (digits[before + static_cast<std::size_t>(decimals)] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9') kept[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
      ++kept[static_cast<std::size_t>(i)];
    } else {
      kept.insert(0, "1");
    }
  }
  const std::size_t integer = kept.size() - static_cast<std::size_t>(decimals);
  std::string text = (std::signbit(value) ? "-" : "") + (integer == 0 ? "0" : kept.substr(0, integer));
  if (decimals > 0) text += "." + kept.substr(integer);
  return text;
}

// Every field width the tables use and more, on random values of every
// magnitude from 1e-9 to 1e19 (both sides of the range the 17 digits come
// from a product), on values whose 17 digits end in a 5 at the rounding
// place (ties, half away from zero) and on runs of nines that carry.
TEST(FormatFixed, FieldIsTheSeventeenDigitsRounded) {
  std::uint64_t state = 2463534242ULL;
  auto next = [&state] { return format_test::xorshift(state); };
  std::vector<double> values;
  for (int i = 0; i < 100000; ++i) {
    const double fraction = static_cast<double>(next() >> 11) / 9007199254740992.0;
    const double value = std::ldexp(0.5 + 0.5 * fraction, static_cast<int>(next() % 95) - 30);
    values.push_back(i % 2 == 0 ? value : -value);
  }
  for (int k = 0; k < 2000; ++k) {
    values.push_back((k + 0.5) / 1000.0);  // 17 digits ending ...5 at the third decimal, or nearly
    values.push_back(k + 0.5);
    values.push_back(-(k * 0.001 + 0.0005));
    values.push_back(std::ldexp(2 * k + 1, -12));  // exact binary fractions, ties at several places
    values.push_back(0.9999995 + k * 1e-13);
    values.push_back(999999.9999995 - k * 1e-9);
  }
  for (const double value : values) {
    for (const int decimals : {0, 1, 2, 3, 6, 9, 12}) {
      ASSERT_EQ(format_fixed(value, decimals), fixed_from_seventeen_digits(value, decimals))
          << value << " with " << decimals;
    }
  }
}

}  // namespace
}  // namespace alloy
