#include "model/number_reader.hpp"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace alloy {
namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// The longest real-number prefix, with peek(i) giving the i-th character or -1.
template <class Peek>
std::size_t scan_real_with(Peek peek) {
  std::size_t i = 0;
  if (peek(i) == '+' || peek(i) == '-') ++i;
  std::size_t digits = 0;
  while (is_digit(peek(i))) ++i, ++digits;
  if (peek(i) == '.') {
    ++i;
    while (is_digit(peek(i))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  std::size_t end = i;
  if (peek(i) == 'e' || peek(i) == 'E') {
    std::size_t j = i + 1;
    if (peek(j) == '+' || peek(j) == '-') ++j;
    if (is_digit(peek(j))) {
      while (is_digit(peek(j))) ++j;
      end = j;
    }
  }
  return end;
}

template <class Peek>
std::size_t scan_integer_with(Peek peek) {
  std::size_t i = 0;
  if (peek(i) == '+' || peek(i) == '-') ++i;
  const std::size_t first_digit = i;
  while (is_digit(peek(i))) ++i;
  return i == first_digit ? 0 : i;
}

auto peek_into(std::string_view text) {
  return [text](std::size_t i) -> int {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
}

locale_t c_locale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t{});
  return loc;
}

}  // namespace

std::size_t scan_real(std::string_view text) { return scan_real_with(peek_into(text)); }
std::size_t scan_integer(std::string_view text) { return scan_integer_with(peek_into(text)); }

ReadStatus convert_real(std::string_view token, double& value) {
  // from_chars takes no leading '+'.
  std::string_view body = token;
  if (!body.empty() && body.front() == '+') body.remove_prefix(1);
  double result = 0.0;
  const auto [ptr, ec] = std::from_chars(body.data(), body.data() + body.size(), result,
                                         std::chars_format::general);
  if (ec == std::errc() && ptr == body.data() + body.size()) {
    value = result;
    return ReadStatus::value;
  }
  // Out of range one way or the other: the C library tells overflow (an
  // infinity) from underflow (a correctly rounded 0 or subnormal).
  const std::string copy(body);
  result = strtod_l(copy.c_str(), nullptr, c_locale());
  if (std::isinf(result)) return ReadStatus::out_of_range;
  value = result;
  return ReadStatus::value;
}

ReadStatus convert_integer(std::string_view token, std::int32_t& value) {
  bool negative = false;
  std::size_t i = 0;
  if (token[0] == '+' || token[0] == '-') negative = token[i++] == '-';
  std::int64_t magnitude = 0;
  for (; i < token.size(); ++i) {
    magnitude = magnitude * 10 + (token[i] - '0');
    if (magnitude > std::int64_t{1} << 32) return ReadStatus::out_of_range;
  }
  const std::int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return ReadStatus::out_of_range;
  value = static_cast<std::int32_t>(signed_value);
  return ReadStatus::value;
}

InputReader::InputReader(std::FILE* source) : source_(source) {}

InputReader::InputReader(std::string_view text) : buffer_(text), ended_(true) {}

int InputReader::peek(std::size_t ahead) {
  while (start_ + ahead >= buffer_.size()) {
    if (ended_) return -1;
    const int c = std::getc(source_);
    if (c == EOF) {
      ended_ = true;
      if (std::ferror(source_)) source_error_ = errno != 0 ? errno : EIO;
      return -1;
    }
    buffer_.push_back(static_cast<char>(c));
  }
  return static_cast<unsigned char>(buffer_[start_ + ahead]);
}

void InputReader::consume(std::size_t count) {
  start_ += count;
  consumed_ += count;
  // Keep the buffer from growing with consumed text (long runs of blanks).
  if (start_ >= 4096 && start_ * 2 >= buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
}

bool InputReader::skip_space() {
  int c;
  while (is_input_space(c = peek(0))) consume(1);
  return c != -1;
}

template <class Scan, class Convert, class Value>
ReadStatus InputReader::read_number(Scan scan, Convert convert, Value& value) {
  if (!skip_space()) return ReadStatus::end_of_input;
  const std::size_t length = scan([this](std::size_t i) { return peek(i); });
  if (length == 0) return ReadStatus::not_a_number;
  const std::string_view token(buffer_.data() + start_, length);
  last_token_.assign(token.substr(0, MAX_WORD));
  const ReadStatus status = convert(token, value);
  consume(length);
  return status;
}

ReadStatus InputReader::read_real(double& value) {
  return read_number([](auto peek) { return scan_real_with(peek); }, convert_real, value);
}

ReadStatus InputReader::read_integer(std::int32_t& value) {
  return read_number([](auto peek) { return scan_integer_with(peek); }, convert_integer, value);
}

std::string InputReader::next_word() {
  std::string word;
  for (std::size_t i = 0; i < MAX_WORD; ++i) {
    const int c = peek(i);
    if (c == -1 || is_input_space(c)) break;
    word += static_cast<char>(c);
  }
  return word;
}

void InputReader::discard_line() {
  int c;
  while ((c = peek(0)) != -1) {
    consume(1);
    if (c == '\n') break;
  }
}

}  // namespace alloy
