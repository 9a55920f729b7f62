// Fuzz target of the console number reader.
//
// The first two bytes choose the calls (two bits per call, repeating: a real,
// an integer, dropping the line, a real); the rest is the text, read both from
// memory and from a stdio stream.  Every call is checked against a reference
// reading of the same text: white space skipped, the longest well-formed
// number taken and nothing more, not_a_number consuming nothing beyond white
// space, the position never moving backwards, a real equal bit for bit to
// the C library's correctly rounded value (out_of_range exactly when that is
// infinite), an integer out_of_range exactly when outside 32 bits, and
// nothing stored unless a value is reported.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "model/number_reader.hpp"
#include "fuzz_check.hpp"

namespace {

using alloy::InputReader;
using alloy::ReadStatus;

// Where the next read starts after skipping white space from `at`.
std::size_t after_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && fuzz::is_blank(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// One read of a real at `pos` (the reader's position), checked; returns the
// status and moves pos to where the reader must now be.
ReadStatus checked_real(InputReader& reader, std::string_view text, std::size_t& pos) {
  double value = fuzz::UNTOUCHED_REAL;
  const ReadStatus status = reader.read_real(value);
  FUZZ_CHECK(reader.position() >= pos);
  const std::size_t start = after_blanks(text, pos);
  if (start == text.size()) {
    FUZZ_CHECK(status == ReadStatus::end_of_input);
    FUZZ_CHECK(reader.position() == text.size());
    FUZZ_CHECK(fuzz::same_bits(value, fuzz::UNTOUCHED_REAL));
    pos = text.size();
    return status;
  }
  const std::string_view rest = text.substr(start);
  const std::size_t length = fuzz::reference_real_length(rest);
  FUZZ_CHECK(alloy::scan_real(rest) == length);
  if (length == 0) {
    FUZZ_CHECK(status == ReadStatus::not_a_number);
    FUZZ_CHECK(reader.position() == start);
    FUZZ_CHECK(fuzz::same_bits(value, fuzz::UNTOUCHED_REAL));
    pos = start;
    return status;
  }
  const std::string_view token = rest.substr(0, length);
  FUZZ_CHECK(reader.position() == start + length);
  double expected = 0.0;
  double converted = fuzz::UNTOUCHED_REAL;
  const ReadStatus direct = alloy::convert_real(token, converted);
  if (fuzz::reference_real_value(token, expected)) {
    FUZZ_CHECK(status == ReadStatus::value);
    FUZZ_CHECK(std::isfinite(value));
    FUZZ_CHECK(fuzz::same_bits(value, expected));
    FUZZ_CHECK(direct == ReadStatus::value && fuzz::same_bits(converted, expected));
  } else {
    FUZZ_CHECK(status == ReadStatus::out_of_range);
    FUZZ_CHECK(fuzz::same_bits(value, fuzz::UNTOUCHED_REAL));
    FUZZ_CHECK(direct == ReadStatus::out_of_range);
    FUZZ_CHECK(fuzz::same_bits(converted, fuzz::UNTOUCHED_REAL));
  }
  pos = start + length;
  return status;
}

ReadStatus checked_integer(InputReader& reader, std::string_view text, std::size_t& pos) {
  std::int32_t value = fuzz::UNTOUCHED_INTEGER;
  const ReadStatus status = reader.read_integer(value);
  FUZZ_CHECK(reader.position() >= pos);
  const std::size_t start = after_blanks(text, pos);
  if (start == text.size()) {
    FUZZ_CHECK(status == ReadStatus::end_of_input);
    FUZZ_CHECK(reader.position() == text.size());
    FUZZ_CHECK(value == fuzz::UNTOUCHED_INTEGER);
    pos = text.size();
    return status;
  }
  const std::string_view rest = text.substr(start);
  const std::size_t length = fuzz::reference_integer_length(rest);
  FUZZ_CHECK(alloy::scan_integer(rest) == length);
  if (length == 0) {
    FUZZ_CHECK(status == ReadStatus::not_a_number);
    FUZZ_CHECK(reader.position() == start);
    FUZZ_CHECK(value == fuzz::UNTOUCHED_INTEGER);
    pos = start;
    return status;
  }
  const std::string_view token = rest.substr(0, length);
  FUZZ_CHECK(reader.position() == start + length);
  std::int32_t expected = 0;
  std::int32_t converted = fuzz::UNTOUCHED_INTEGER;
  const ReadStatus direct = alloy::convert_integer(token, converted);
  if (fuzz::reference_integer_value(token, expected)) {
    FUZZ_CHECK(status == ReadStatus::value);
    FUZZ_CHECK(value == expected);
    FUZZ_CHECK(direct == ReadStatus::value && converted == expected);
  } else {
    FUZZ_CHECK(status == ReadStatus::out_of_range);
    FUZZ_CHECK(value == fuzz::UNTOUCHED_INTEGER);
    FUZZ_CHECK(direct == ReadStatus::out_of_range && converted == fuzz::UNTOUCHED_INTEGER);
  }
  pos = start + length;
  return status;
}

void checked_discard(InputReader& reader, std::string_view text, std::size_t& pos) {
  reader.discard_line();
  const std::size_t line_end = text.find('\n', pos);
  pos = line_end == std::string_view::npos ? text.size() : line_end + 1;
  FUZZ_CHECK(reader.position() == pos);
}

// Runs the chosen calls until a read meets the end of the input.  Two
// refusals in a row are followed by dropping the line, as the dialogue does,
// so that every run ends.
void read_all(InputReader& reader, std::string_view text, std::uint16_t choice) {
  std::size_t pos = 0;
  int refusals = 0;
  FUZZ_CHECK(reader.position() == 0);
  for (std::size_t call = 0; call < 4 * text.size() + 16; ++call) {
    int kind = (choice >> (2 * (call % 8))) & 3;
    if (refusals >= 2) kind = 2;
    if (kind == 2 && pos == text.size()) kind = 0;  // nothing left to drop: read the end
    ReadStatus status = ReadStatus::value;
    switch (kind) {
      case 1: status = checked_integer(reader, text, pos); break;
      case 2: checked_discard(reader, text, pos); refusals = 0; continue;
      default: status = checked_real(reader, text, pos); break;
    }
    refusals = status == ReadStatus::not_a_number ? refusals + 1 : 0;
    if (status == ReadStatus::end_of_input) {
      // The end stays the end, for either kind of read.
      checked_integer(reader, text, pos);
      checked_real(reader, text, pos);
      return;
    }
  }
  FUZZ_CHECK(!"the reads did not reach the end of the input");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint16_t choice = 0;
  if (size >= 2) {
    choice = static_cast<std::uint16_t>(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  InputReader from_memory(text);
  read_all(from_memory, text, choice);

  if (size > 0) {
    std::FILE* stream = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    FUZZ_CHECK(stream != nullptr);
    InputReader from_stream(stream);
    read_all(from_stream, text, choice);
    FUZZ_CHECK(from_stream.source_error() == 0);
    std::fclose(stream);
  }
  return 0;
}
