// Fuzz target of the parameter-file reader.
//
// The bytes are the whole file.  The outcome is checked against a reference
// reading of ten numbers: on success every parameter equals, bit for bit, the
// C library's value of the matching number and all ten are finite; on
// failure the parameters are untouched and the error is one line naming the
// file, the first value that could not be read and why.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/parameter_file.hpp"
#include "fuzz_check.hpp"
#include "model/model.hpp"

namespace {

enum class Failure { none, missing, not_a_number, too_large };

struct Expected {
  Failure failure = Failure::none;
  int index = 0;  // of the value that failed
  std::array<double, alloy::PARAMETER_COUNT> values{};
};

Expected reference_reading(std::string_view text) {
  Expected expected;
  std::size_t pos = 0;
  for (int i = 0; i < alloy::PARAMETER_COUNT; ++i) {
    while (pos < text.size() && fuzz::is_blank(static_cast<unsigned char>(text[pos]))) ++pos;
    expected.index = i;
    if (pos == text.size()) {
      expected.failure = Failure::missing;
      return expected;
    }
    const std::size_t length = fuzz::reference_real_length(text.substr(pos));
    if (length == 0) {
      expected.failure = Failure::not_a_number;
      return expected;
    }
    if (!fuzz::reference_real_value(text.substr(pos, length), expected.values[i])) {
      expected.failure = Failure::too_large;
      return expected;
    }
    pos += length;
  }
  return expected;
}

std::string scratch_file;

// A folder of our own for the file, from FUZZ_SCRATCH when the runner gives one.
void make_scratch_file() {
  const char* given = std::getenv("FUZZ_SCRATCH");
  std::string pattern = std::string(given != nullptr ? given : "/tmp") + "/parameter-file-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  scratch_file = pattern + "/" + alloy::PARAMETER_FILE_NAME;
}

void write_whole_file(const std::string& path, const std::uint8_t* data, std::size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0);
  while (size > 0) {
    const ssize_t written = write(fd, data, size);
    FUZZ_CHECK(written > 0);
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  FUZZ_CHECK(close(fd) == 0);
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (scratch_file.empty()) make_scratch_file();
  write_whole_file(scratch_file, data, size);

  // Parameters that no file sets, to see that a failure leaves them alone.
  alloy::ModelParameters parameters;
  auto slots = alloy::parameter_slots(parameters);
  for (int i = 0; i < alloy::PARAMETER_COUNT; ++i) *slots[i] = fuzz::UNTOUCHED_REAL * (i + 1);

  alloy::ParameterFileError record;
  const bool ok = alloy::read_parameter_file(scratch_file, parameters, record);
  // The same text read from memory reads alike.
  alloy::ModelParameters from_text = parameters;
  alloy::ParameterFileError text_record;
  const bool text_ok = alloy::read_parameter_text(
      std::string_view(reinterpret_cast<const char*>(data), size), from_text, text_record);
  FUZZ_CHECK(text_ok == ok && text_record.kind == record.kind && text_record.parameter == record.parameter);
  if (ok) {
    const auto text_slots = alloy::parameter_slots(from_text);
    for (int i = 0; i < alloy::PARAMETER_COUNT; ++i) FUZZ_CHECK(fuzz::same_bits(*text_slots[i], *slots[i]));
  }
  const std::string error = ok ? std::string() : scratch_file + ": " + alloy::parameter_file_reason(record);
  const Expected expected = reference_reading(
      std::string_view(reinterpret_cast<const char*>(data), size));

  if (expected.failure == Failure::none) {
    FUZZ_CHECK(ok);
    for (int i = 0; i < alloy::PARAMETER_COUNT; ++i) {
      FUZZ_CHECK(std::isfinite(*slots[i]));
      FUZZ_CHECK(fuzz::same_bits(*slots[i], expected.values[i]));
    }
    return 0;
  }

  FUZZ_CHECK(!ok);
  for (int i = 0; i < alloy::PARAMETER_COUNT; ++i) {
    FUZZ_CHECK(fuzz::same_bits(*slots[i], fuzz::UNTOUCHED_REAL * (i + 1)));
  }
  FUZZ_CHECK(!error.empty() && error.find('\n') == std::string::npos);
  const std::string named = scratch_file + ": " + std::string(alloy::PARAMETER_NAMES[expected.index]) + ": ";
  FUZZ_CHECK(starts_with(error, named));
  const std::string_view reason = std::string_view(error).substr(named.size());
  switch (expected.failure) {
    case Failure::missing: FUZZ_CHECK(starts_with(reason, "missing")); break;
    case Failure::not_a_number: FUZZ_CHECK(reason == "not a number"); break;
    case Failure::too_large: FUZZ_CHECK(starts_with(reason, "too large")); break;
    case Failure::none: break;
  }
  return 0;
}
