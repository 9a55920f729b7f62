// Character and string helpers of the TDB reader, its expression parser and
// the calphad loader (internal to the engine libraries).  ASCII only: a
// database's names are matched without regard to case, whatever the locale.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace alloy::tdb::detail {

inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upper_string(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upper(c);
  return out;
}

// A phase name without its suffix (LIQUID:L -> LIQUID).
inline void strip_phase_suffix(std::string& name) {
  const std::size_t colon = name.find(':');
  if (colon != std::string::npos) name.resize(colon);
}

// A number in a message: up to ten significant digits.
inline std::string format_number(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

// Shown in messages: printable ASCII as is, any other byte as \xHH (an
// escape sequence or a NUL from a file never reaches a terminal), at most
// 40 bytes of the text.
inline std::string printable(std::string_view s) {
  std::string out;
  const std::size_t limit = 40;
  for (std::size_t i = 0; i < s.size() && i < limit; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      const char* digits = "0123456789abcdef";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  if (s.size() > limit) out += "...";
  return out;
}

}  // namespace alloy::tdb::detail
