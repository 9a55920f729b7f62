#include "console/parameter_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "console/number_reader.hpp"

namespace alloy {

bool read_parameter_file(const std::string& path, ModelParameters& parameters, std::string& error) {
  errno = 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
  if (!file) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  InputReader reader(file.get());
  ModelParameters read = parameters;
  const auto slots = parameter_slots(read);
  for (int i = 0; i < PARAMETER_COUNT; ++i) {
    const ReadStatus status = reader.read_real(*slots[i]);
    if (status == ReadStatus::value) continue;
    const std::string name(PARAMETER_NAMES[i]);
    if (reader.source_error() != 0) {
      error = path + ": cannot read: " + std::strerror(reader.source_error());
    } else if (status == ReadStatus::end_of_input) {
      error = path + ": " + name + ": missing, the file ends after " + std::to_string(i) +
              (i == 1 ? " number" : " numbers");
    } else if (status == ReadStatus::not_a_number) {
      error = path + ": " + name + ": not a number";
    } else {
      error = path + ": " + name + ": too large for a double";
    }
    return false;
  }
  parameters = read;
  return true;
}

}  // namespace alloy
