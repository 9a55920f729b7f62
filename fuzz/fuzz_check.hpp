// What the fuzz targets share: a check that stays on in every build, and a
// reference reading of numbers written independently of the product's
// reader, against which every read is compared.
#pragma once

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

// Stops the run with a message when a property of the code under test fails.
#define FUZZ_CHECK(condition)                                                              \
  do {                                                                                     \
    if (!(condition)) {                                                                    \
      std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, #condition); \
      __builtin_trap();                                                                    \
    }                                                                                      \
  } while (0)

namespace fuzz {

inline bool is_blank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool is_decimal_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of text that is a well-formed real:
//   [+-] ( digits [. digits*] | . digits ) [ (e|E) [+-] digits ]
// as a table-driven automaton that remembers its last accepting position.
inline std::size_t reference_real_length(std::string_view text) {
  enum State { start, sign, whole, point_after_digits, bare_point, fraction, exp_mark, exp_sign, exp_digits, dead };
  constexpr bool accepting[] = {false, false, true, true, false, true, false, false, true, false};
  State state = start;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < text.size() && state != dead; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool digit = is_decimal_digit(c);
    const bool plus_minus = c == '+' || c == '-';
    const bool e = c == 'e' || c == 'E';
    switch (state) {
      case start: state = plus_minus ? sign : digit ? whole : c == '.' ? bare_point : dead; break;
      case sign: state = digit ? whole : c == '.' ? bare_point : dead; break;
      case whole: state = digit ? whole : c == '.' ? point_after_digits : e ? exp_mark : dead; break;
      case point_after_digits: state = digit ? fraction : e ? exp_mark : dead; break;
      case bare_point: state = digit ? fraction : dead; break;
      case fraction: state = digit ? fraction : e ? exp_mark : dead; break;
      case exp_mark: state = plus_minus ? exp_sign : digit ? exp_digits : dead; break;
      case exp_sign: state = digit ? exp_digits : dead; break;
      case exp_digits: state = digit ? exp_digits : dead; break;
      case dead: break;
    }
    if (accepting[state]) longest = i + 1;
  }
  return longest;
}

// Length of the longest prefix that is [+-]digits, 0 when there is none.
inline std::size_t reference_integer_length(std::string_view text) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  const std::size_t first = i;
  while (i < text.size() && is_decimal_digit(static_cast<unsigned char>(text[i]))) ++i;
  return i == first ? 0 : i;
}

// The C library's correctly rounded value of a well-formed real token, in the
// C locale.  False when it is too large for a double.
inline bool reference_real_value(std::string_view token, double& value) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  const std::string copy(token);
  char* end = nullptr;
  errno = 0;
  const double result = strtod_l(copy.c_str(), &end, c_locale);
  // Every well-formed token is a whole strtod number.
  FUZZ_CHECK(end == copy.c_str() + copy.size());
  if (std::isinf(result)) return false;
  value = result;
  return true;
}

// The value of a well-formed integer token when it fits in 32 bits.
inline bool reference_integer_value(std::string_view token, std::int32_t& value) {
  bool negative = false;
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    token.remove_prefix(1);
  }
  while (token.size() > 1 && token[0] == '0') token.remove_prefix(1);
  if (token.size() > 10) return false;
  long long magnitude = std::strtoll(std::string(token).c_str(), nullptr, 10);
  const long long signed_value = negative ? -magnitude : magnitude;
  if (signed_value < -2147483648LL || signed_value > 2147483647LL) return false;
  value = static_cast<std::int32_t>(signed_value);
  return true;
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Stored before a read, to see that a read that produced no value left it alone.
inline constexpr double UNTOUCHED_REAL = -7.77e-77;
inline constexpr std::int32_t UNTOUCHED_INTEGER = -123456789;

}  // namespace fuzz
