#include "tdb/lexer.hpp"

#include <cmath>

#include "tdb/expression.hpp"

namespace alloy::tdb::detail {

bool split_commands(std::string_view text, const std::function<bool(const RawCommand&)>& each,
                    RawCommand& unterminated) {
  int line = 1;
  bool inside = false;
  RawCommand current;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '$') {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
      if (inside) current.text += ' ';
      continue;
    }
    if (c == '\n') {
      ++line;
      if (inside) current.text += '\n';
      continue;
    }
    if (c == '!') {
      if (inside) {
        if (!each(current)) return false;
        current = RawCommand{};
        inside = false;
      }
      continue;
    }
    if (!inside) {
      if (is_blank(c)) continue;
      inside = true;
      current.line = line;
    }
    current.text += c;
  }
  if (inside) {
    unterminated = std::move(current);
    return false;
  }
  return true;
}

std::vector<std::string_view> words(Cursor& cursor) {
  std::vector<std::string_view> out;
  while (!cursor.at_end()) out.push_back(cursor.word());
  return out;
}

bool parse_real(std::string_view token, double& value) {
  std::size_t i = 0;
  bool negative = false;
  if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
    negative = token[0] == '-';
    i = 1;
  }
  bool missing_e = false;
  const std::size_t n = scan_number(token, i, value, missing_e);
  if (n == 0 || missing_e || i + n != token.size() || !std::isfinite(value)) return false;
  if (negative) value = -value;
  return true;
}

bool parse_temperature(std::string_view token, double& value) {
  return !token.empty() && token[0] != '+' && token[0] != '-' && parse_real(token, value);
}

bool parse_integer(std::string_view token, int& value) {
  if (token.empty() || token.size() > 6) return false;
  value = 0;
  for (char c : token) {
    if (!is_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace alloy::tdb::detail
