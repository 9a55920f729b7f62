// The console of one run: where answers are read from and where the
// transcript and error lines go.  Prompts are flushed before every read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>
#include <type_traits>

#include "model/number_reader.hpp"

namespace alloy {

struct Console {
  InputReader& in;
  std::FILE* out;  // the transcript
  std::FILE* err;  // one line per failure
  int out_error = 0;  // errno of the first failed write of the transcript
};

void print(Console& console, std::string_view text);

// Flushes the transcript, as before every read.
void flush(Console& console);

// Flushes the transcript and tells whether all of it was written; when not,
// reports "cannot write the standard output: <reason>" and returns false.
bool transcript_written(Console& console);

// Writes "binary-alloy: <message>" as one line on the error stream.
void report_error(Console& console, std::string_view message);

void report_unanswered(Console& console, std::string_view prompt);

// Why an answer is refused, for the error stream: the text that is not a
// number ("\"abc\" is not a number") or the number that does not fit.
void report_not_a_number(Console& console);
void report_out_of_range(Console& console, std::string_view what);

// Prints `prompt` and reads an answer with read(value) until accept(value)
// takes it.  accept returns either a bool or the reason for refusing the
// value as text (empty when it is taken), which goes to the error stream.
// Text that is not a number discards the rest of its line; a number that
// does not fit is refused like any other unacceptable answer (out_of_range
// says what it does not fit); either way the reason is reported and the
// prompt printed again.  At the end of the input it reports the unanswered
// question and returns false.
template <class Value, class Read, class Accept>
bool ask(Console& console, std::string_view prompt, Value& target, Read read, Accept accept,
         std::string_view out_of_range = "is too large for a double") {
  for (;;) {
    print(console, prompt);
    flush(console);
    Value value{};
    switch (read(value)) {
      case ReadStatus::value: {
        target = value;
        const auto verdict = accept(value);
        if constexpr (std::is_same_v<decltype(verdict), const bool>) {
          if (verdict) return true;
        } else {
          if (verdict.empty()) return true;
          report_error(console, verdict);
        }
        break;
      }
      case ReadStatus::not_a_number:
        report_not_a_number(console);
        console.in.discard_line();
        break;
      case ReadStatus::out_of_range:
        report_out_of_range(console, out_of_range);
        break;
      case ReadStatus::end_of_input:
        report_unanswered(console, prompt);
        return false;
    }
  }
}

// An integer answer; one outside 32 bits is refused.
template <class Accept>
bool ask_integer(Console& console, std::string_view prompt, std::int32_t& target, Accept accept,
                 std::string_view out_of_range = "is outside the range of a 32-bit integer") {
  return ask(console, prompt, target, [&](std::int32_t& v) { return console.in.read_integer(v); },
             accept, out_of_range);
}

// A real answer; one too large for a double is refused.
template <class Accept>
bool ask_real(Console& console, std::string_view prompt, double& target, Accept accept) {
  return ask(console, prompt, target, [&](double& v) { return console.in.read_real(v); }, accept);
}

// The words of a prompt without its indent, arrow and colon: "Select mode".
std::string_view question_of(std::string_view prompt);

}  // namespace alloy
