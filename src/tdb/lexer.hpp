// The TDB reader's lexical level (internal): the text cut into commands at
// '!', comments blanked, and a cursor that walks one command counting lines.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tdb/text.hpp"

namespace alloy::tdb::detail {

struct RawCommand {
  std::string text;  // comments blanked, line ends kept
  int line = 0;      // of its first character
};

// Splits the text into commands ended by '!', giving each to `each` as soon
// as it is complete; stops when `each` returns false.  False for a command
// the file does not end, which is then in `unterminated` (and when stopped).
bool split_commands(std::string_view text, const std::function<bool(const RawCommand&)>& each,
                    RawCommand& unterminated);

// Walks through one command's text, counting lines.
class Cursor {
 public:
  Cursor(std::string_view text, int line) : text_(text), line_(line) {}

  void skip_blanks() {
    while (pos_ < text_.size() && is_blank(text_[pos_])) {
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }
  bool at_end() {
    skip_blanks();
    return pos_ >= text_.size();
  }
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // The next run of non-blank characters.
  std::string_view word() {
    skip_blanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_])) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  // Characters up to (not including) any of `stops` or a blank.
  std::string_view until(const char* stops) {
    skip_blanks();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !is_blank(text_[pos_]) && std::strchr(stops, text_[pos_]) == nullptr) ++pos_;
    return text_.substr(start, pos_ - start);
  }
  bool take(char c) {
    skip_blanks();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // Takes every `c` in a row (blanks between them allowed); false when there
  // is none.
  bool take_all(char c) {
    bool any = false;
    while (take(c)) any = true;
    return any;
  }
  std::size_t pos() const { return pos_; }
  void set(std::size_t pos, int line) {
    pos_ = pos;
    line_ = line;
  }
  int line() const { return line_; }
  std::string_view text() const { return text_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_;
};

// The rest of the command as words.
std::vector<std::string_view> words(Cursor& cursor);

// A real number with an optional sign, the whole token.
bool parse_real(std::string_view token, double& value);

// A temperature: an unsigned number, the whole token.
bool parse_temperature(std::string_view token, double& value);

// A count: up to six digits, the whole token.
bool parse_integer(std::string_view token, int& value);

}  // namespace alloy::tdb::detail
