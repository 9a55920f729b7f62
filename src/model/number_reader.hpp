// Reading numbers the way the console dialogue does.
//
// A read skips white space (blank, tab, line ends, vertical tab, form feed),
// then takes the longest run of characters that forms a number and leaves
// everything after it for the next read.  Forms accepted:
//   integer: [+-]digits
//   real:    [+-]digits[.digits] or [+-].digits, then optionally e|E[+-]digits
// The exponent is taken only when at least one digit follows it, so "1e+"
// reads as 1 and leaves "e+".  "inf", "nan" and hexadecimal are not numbers.
// Conversion is correctly rounded and independent of the locale.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace alloy {

enum class ReadStatus {
  value,         // a number was read and stored
  not_a_number,  // the next text does not start a number; nothing was consumed
  out_of_range,  // a number was consumed but does not fit (nothing stored)
  end_of_input,  // only white space was left
};

inline bool is_input_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Length of the longest prefix of text that forms a real (integer), 0 if none.
std::size_t scan_real(std::string_view text);
std::size_t scan_integer(std::string_view text);

// Converts a token accepted by scan_real.  A value too large for a double is
// out_of_range; one too small reads as the correctly rounded 0 or subnormal.
ReadStatus convert_real(std::string_view token, double& value);
// Converts a token accepted by scan_integer; outside 32 bits is out_of_range.
ReadStatus convert_integer(std::string_view token, std::int32_t& value);

// Reads numbers from a stdio stream (lazily, one character at a time, so an
// interactive answer is taken as soon as its line arrives) or from memory.
class InputReader {
 public:
  explicit InputReader(std::FILE* source);
  explicit InputReader(std::string_view text);

  ReadStatus read_real(double& value);
  ReadStatus read_integer(std::int32_t& value);

  // Drops the rest of the current line, its line end included.
  void discard_line();

  // The text up to the next white space (at most MAX_WORD characters), left
  // unread: what a message shows of an answer that is not a number.
  static constexpr std::size_t MAX_WORD = 40;
  std::string next_word();
  // The number last read, as it was typed.
  const std::string& last_token() const { return last_token_; }

  // Characters consumed so far; never decreases.
  std::uint64_t position() const { return consumed_; }
  // errno of a failed read from the stream, 0 when the stream only ended.
  int source_error() const { return source_error_; }

 private:
  int peek(std::size_t ahead);
  void consume(std::size_t count);
  bool skip_space();  // false at end of input
  template <class Scan, class Convert, class Value>
  ReadStatus read_number(Scan scan, Convert convert, Value& value);

  std::FILE* source_ = nullptr;
  std::string buffer_;
  std::size_t start_ = 0;  // first unconsumed character in buffer_
  bool ended_ = false;
  int source_error_ = 0;
  std::uint64_t consumed_ = 0;
  std::string last_token_;
};

}  // namespace alloy
