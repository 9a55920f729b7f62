#include "calc/format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace alloy {

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t POW10_16 = 10000000000000000ULL;
constexpr std::uint64_t POW10_17 = 100000000000000000ULL;

// 10^k for 0 <= k <= 22, exactly.
constexpr auto POWERS_OF_TEN = [] {
  std::array<u128, 23> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

// The value's 17 significant digits, correctly rounded (ties to even, as
// std::to_chars rounds them), as the integer q, 10^16 <= q < 10^17, and the
// decimal exponent of the first: value = q * 10^(exponent - 16).  value is
// finite and positive.
//
// For 1e-6 <= value < 1e17, which is every number the tables hold, q comes
// from one exact product in 128 bits: value = m * 2^e with m below 2^53, so
// value * 10^(16 - E) = m * 10^(16 - E) / 2^-e needs at most 53 + 73 bits.
// False for other values.
bool seventeen_digit_integer(double value, std::uint64_t& digits, int& exponent) {
  if (!(value >= 1e-6 && value < 1e17)) return false;  // normal numbers
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int binary_exponent = static_cast<int>(bits >> 52) - 1022;  // value = m * 2^(binary_exponent - 53)
  const int shift = 53 - binary_exponent;                           // value = m / 2^shift
  // E = floor(log10(value)) within one, from the binary exponent (78913 /
  // 2^18 is log10(2) to six digits), then settled.
  int e10 = ((binary_exponent - 1) * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 16 - e10;
    if (k < 0 || k > 22) break;
    const u128 product = static_cast<u128>(m) * POWERS_OF_TEN[static_cast<std::size_t>(k)];
    u128 q, r = 0, half = 0;
    if (shift <= 0) {
      q = product << -shift;
    } else {
      q = product >> shift;
      r = product & ((static_cast<u128>(1) << shift) - 1);
      half = static_cast<u128>(1) << (shift - 1);
    }
    if (q < POW10_16) {
      --e10;
      continue;
    }
    if (q >= POW10_17) {
      ++e10;
      continue;
    }
    if (shift > 0 && (r > half || (r == half && (q & 1) != 0))) ++q;
    if (q == POW10_17) {
      q = POW10_16;
      ++e10;
    }
    digits = static_cast<std::uint64_t>(q);
    exponent = e10;
    return true;
  }
  return false;
}

// The same 17 digits as characters: value = 0.d0d1...d16 * 10^(exponent + 1).
// Values outside the range above go through std::to_chars.
void seventeen_digits(double value, char digits[17], int& exponent) {
  if (std::uint64_t q; seventeen_digit_integer(value, q, exponent)) {
    for (int i = 16; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + q % 10);
      q /= 10;
    }
    return;
  }
  // d.dddddddddddddddde[+-]x
  char sci[32];
  const auto result = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific, 16);
  digits[0] = sci[0];
  for (int i = 0; i < 16; ++i) digits[i + 1] = sci[i + 2];
  std::from_chars(sci + 20, result.ptr, exponent);
  if (sci[19] == '-') exponent = -exponent;
}

// "00" "01" ... "99".
constexpr auto DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// The common case of append_fixed, in integers: 1e-6 <= magnitude < 1e17 and
// a rounded field that fits in 64 bits.  The 17 digits q * 10^(E - 16) are
// rounded to `decimals` decimals, half away from zero, with one division,
// n = round(q / 10^drop), and n is written with the point `decimals` digits
// from its end.  False, having appended nothing, where it does not apply.
bool append_fixed_integer(std::string& out, double magnitude, bool negative, int decimals) {
  std::uint64_t q;
  int exponent;
  if (decimals > 18 || !seventeen_digit_integer(magnitude, q, exponent)) return false;
  const int drop = 16 - exponent - decimals;  // digits of q below the last decimal
  std::uint64_t n;
  if (drop <= 0) {
    if (drop < -2) return false;  // q * 100 < 2^64
    n = q * static_cast<std::uint64_t>(POWERS_OF_TEN[static_cast<std::size_t>(-drop)]);
  } else if (drop > 17) {
    n = 0;  // below a tenth of the last decimal
  } else {
    const auto unit = static_cast<std::uint64_t>(POWERS_OF_TEN[static_cast<std::size_t>(drop)]);
    n = q / unit;
    if (q % unit >= unit / 2) ++n;  // the first digit dropped is 5 or more
  }
  // The digits of n, at least decimals + 1 of them, written from the end.
  char digits[24];
  char* first = digits + sizeof digits;
  while (n >= 100) {
    first -= 2;
    std::memcpy(first, &DIGIT_PAIRS[static_cast<std::size_t>(n % 100) * 2], 2);
    n /= 100;
  }
  if (n >= 10) {
    first -= 2;
    std::memcpy(first, &DIGIT_PAIRS[static_cast<std::size_t>(n) * 2], 2);
  } else {
    *--first = static_cast<char>('0' + n);
  }
  while (digits + sizeof digits - first < decimals + 1) *--first = '0';
  const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
  const auto integer_digits = count - static_cast<std::size_t>(decimals);

  char text[32];
  std::size_t length = 0;
  if (negative) text[length++] = '-';
  std::memcpy(text + length, first, integer_digits);
  length += integer_digits;
  if (decimals > 0) {
    text[length++] = '.';
    std::memcpy(text + length, first + integer_digits, static_cast<std::size_t>(decimals));
    length += static_cast<std::size_t>(decimals);
  }
  out.append(text, length);
  return true;
}

}  // namespace

void append_fixed(std::string& out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > MAX_DECIMALS) decimals = MAX_DECIMALS;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    out += negative ? "-nan" : "nan";
    return;
  }
  if (std::isinf(value)) {
    out += negative ? "-inf" : "inf";
    return;
  }
  if (append_fixed_integer(out, std::fabs(value), negative, decimals)) return;
  char digits[17];
  int exponent = 0;
  if (value == 0.0) {
    std::fill(digits, digits + 17, '0');
  } else {
    seventeen_digits(std::fabs(value), digits, exponent);
  }

  // The value is 0.d0d1...d16 * 10^(exponent + 1).  Keep `keep` digits.
  const int integer_digits = exponent + 1;  // may be 0 or negative
  int keep = integer_digits + decimals;
  // Digit string of the rounded result, least significant digit last, with
  // room for a carry in front.
  char rounded[400];
  int count = 0;
  if (keep >= 17) {
    for (int i = 0; i < 17; ++i) rounded[count++] = digits[i];
    for (int i = 17; i < keep; ++i) rounded[count++] = '0';
  } else if (keep >= 0) {
    for (int i = 0; i < keep; ++i) rounded[count++] = digits[i];
    if (digits[keep] >= '5') {  // half or more away from zero
      int i = count - 1;
      while (i >= 0 && rounded[i] == '9') rounded[i--] = '0';
      if (i >= 0) {
        ++rounded[i];
      } else {  // carry out of the leading digit
        for (int j = count; j > 0; --j) rounded[j] = rounded[j - 1];
        rounded[0] = '1';
        ++count;
        ++keep;
      }
    }
  } else {
    keep = 0;  // below half a unit of the last decimal: rounds to zero
  }
  // rounded[0..count) is the value in units of 10^-decimals, count == keep.
  // The text is put together here and appended at once.
  char text[448];
  int length = 0;
  if (negative) text[length++] = '-';
  const int int_len = keep - decimals;
  if (int_len <= 0) {
    text[length++] = '0';
  } else {
    std::memcpy(text + length, rounded, static_cast<std::size_t>(int_len));
    length += int_len;
  }
  if (decimals > 0) {
    text[length++] = '.';
    for (int i = int_len; i < 0; ++i) text[length++] = '0';
    const int frac_start = int_len < 0 ? 0 : int_len;
    std::memcpy(text + length, rounded + frac_start, static_cast<std::size_t>(count - frac_start));
    length += count - frac_start;
  }
  out.append(text, static_cast<std::size_t>(length));
}

std::string format_fixed(double value, int decimals) {
  std::string out;
  append_fixed(out, value, decimals);
  return out;
}

void append_integer(std::string& out, std::int64_t value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

#if !defined(__cpp_lib_to_chars)
namespace {

// For a standard library without the floating-point std::to_chars (the
// libc++ of Debian's emscripten, LLVM 13, which the page is built with): the
// fewest significant digits that read back as value, by the C library's
// printf and strtod (musl's convert exactly both ways), then the shorter of
// the plain and the exponent form, the plain one on a tie, as std::to_chars
// writes them: 1500, 1e+12, 0.001, 1e-04, 123456789012345680.  value is
// finite and not zero.
std::string shortest_by_printf(double value) {
  char sci[40];
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(sci, sizeof sci, "%.*e", precision, value);
    if (std::strtod(sci, nullptr) == value) break;
  }
  // sci is [-]d[.ddd]e(+|-)xx
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;
  std::string digits;
  for (; *p != 'e'; ++p) {
    if (*p != '.') digits += *p;
  }
  const int exponent = std::atoi(p + 1);
  const int count = static_cast<int>(digits.size());
  std::string plain;
  if (exponent >= count - 1) {
    // Every digit of the whole number's exact value, as std::to_chars writes
    // it: 969728693705784320, not the shortest digits then zeros.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", negative ? -value : value);
    plain = whole;
  } else if (exponent >= 0) {
    plain = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
            digits.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    plain = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  std::string exponential = digits.substr(0, 1);
  if (count > 1) exponential += "." + digits.substr(1);
  exponential += p;  // e+xx, at least two digits, as printf writes them
  const std::string& chosen = plain.size() <= exponential.size() ? plain : exponential;
  return negative ? "-" + chosen : chosen;
}

}  // namespace
#endif

std::string format_shortest(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
#if defined(__cpp_lib_to_chars)
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
#else
  if (value == 0.0) return std::signbit(value) ? "-0" : "0";
  return shortest_by_printf(value);
#endif
}

}  // namespace alloy
