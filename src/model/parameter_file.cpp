#include "model/parameter_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "model/number_reader.hpp"

namespace alloy {
namespace {

using Kind = ParameterFileError::Kind;

// The ten numbers from reader, whatever it reads from.
bool read_parameters(InputReader& reader, ModelParameters& parameters, ParameterFileError& error) {
  ModelParameters read = parameters;
  const auto slots = parameter_slots(read);
  for (int i = 0; i < PARAMETER_COUNT; ++i) {
    const ReadStatus status = reader.read_real(*slots[i]);
    if (status == ReadStatus::value) continue;
    error = {};
    error.parameter = i;
    if (reader.source_error() != 0) {
      error.kind = Kind::cannot_read;
      error.system_error = reader.source_error();
      error.parameter = -1;
    } else if (status == ReadStatus::end_of_input) {
      error.kind = Kind::missing;
    } else if (status == ReadStatus::not_a_number) {
      error.kind = Kind::not_a_number;
    } else {
      error.kind = Kind::too_large;
    }
    return false;
  }
  parameters = read;
  return true;
}

ParameterFileError system_error(Kind kind, int number) {
  ParameterFileError error;
  error.kind = kind;
  error.system_error = number;
  return error;
}

}  // namespace

std::string parameter_file_reason(const ParameterFileError& error) {
  const std::string name =
      error.parameter >= 0 ? std::string(PARAMETER_NAMES[static_cast<std::size_t>(error.parameter)]) : "";
  switch (error.kind) {
    case Kind::none:
      break;
    case Kind::cannot_open:
      return std::string("cannot open: ") + std::strerror(error.system_error);
    case Kind::cannot_read:
      return std::string("cannot read: ") + std::strerror(error.system_error);
    case Kind::not_regular_file:
      return "cannot read: not a regular file";
    case Kind::missing:
      return name + ": missing, the file ends after " + std::to_string(error.parameter) +
             (error.parameter == 1 ? " number" : " numbers");
    case Kind::not_a_number:
      return name + ": not a number";
    case Kind::too_large:
      return name + ": too large for a double";
  }
  return "";
}

bool read_parameter_text(std::string_view text, ModelParameters& parameters, ParameterFileError& error) {
  InputReader reader(text);
  return read_parameters(reader, parameters, error);
}

bool read_parameter_file(const std::string& path, ModelParameters& parameters, ParameterFileError& error) {
  // Opened without waiting, so that a FIFO in the file's place is refused
  // rather than waited on for ever.
  errno = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = system_error(Kind::cannot_open, errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = S_ISDIR(info.st_mode) ? system_error(Kind::cannot_read, EISDIR) : system_error(Kind::not_regular_file, 0);
    ::close(fd);
    return false;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(fdopen(fd, "r"), &std::fclose);
  if (!file) {
    error = system_error(Kind::cannot_open, errno);
    ::close(fd);
    return false;
  }
  InputReader reader(file.get());
  return read_parameters(reader, parameters, error);
}

}  // namespace alloy
