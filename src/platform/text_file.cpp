#include "platform/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace alloy::platform {

namespace {

std::string too_large(std::size_t max_bytes) {
  return max_bytes % (1 << 20) == 0 ? "larger than " + std::to_string(max_bytes >> 20) + " MiB (the limit)"
                                     : "larger than " + std::to_string(max_bytes) + " bytes (the limit)";
}

}  // namespace

bool read_text_file(const std::string& path, std::string& text, std::string& error, std::size_t max_bytes) {
  // Opened without waiting, so that a FIFO in the file's place is refused
  // rather than waited on for ever.
  errno = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = std::string("cannot read: ") +
            (S_ISDIR(info.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    ::close(fd);
    return false;
  }
  if (static_cast<unsigned long long>(info.st_size) > max_bytes) {
    error = too_large(max_bytes);
    ::close(fd);
    return false;
  }
  std::string read;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      if (read.size() + static_cast<std::size_t>(n) > max_bytes) {  // it grew while being read
        error = too_large(max_bytes);
        ::close(fd);
        return false;
      }
      read.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error = std::string("cannot read: ") + std::strerror(errno);
      ::close(fd);
      return false;
    }
  }
  ::close(fd);
  text = std::move(read);
  return true;
}

}  // namespace alloy::platform
