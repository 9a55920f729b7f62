#include "console/table_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace alloy {
namespace {

// The temporary files of the tables being written, for the signal handler.
// A run writes two tables at most; a slot is free when its first byte is 0.
constexpr std::size_t PENDING_SLOTS = 4;
std::array<std::array<char, PATH_MAX>, PENDING_SLOTS> pending{};

void remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (auto& slot : pending) {
    if (slot[0] == '\0') {
      std::memcpy(slot.data() + 1, path.c_str() + 1, path.size());  // all but the first byte,
      slot[0] = path[0];                                               // which marks the slot taken
      return;
    }
  }
}

void forget(const std::string& path) {
  for (auto& slot : pending) {
    if (slot[0] != '\0' && path == slot.data()) slot[0] = '\0';
  }
}

extern "C" void remove_pending_and_die(int signal_number) {
  for (const auto& slot : pending) {
    if (slot[0] != '\0') unlink(slot.data());
  }
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// What write() gathers before handing it to the file, and the size from
// which a piece is handed over as it is.
constexpr std::size_t GATHERED_BYTES = 64 * 1024;
constexpr std::size_t LARGE_PIECE = 4096;

// The mode a new file gets from open: 0666 less the umask.
mode_t default_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

void remove_unfinished_tables_on_signals() {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction action{};
    action.sa_handler = remove_pending_and_die;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
  }
}

TableFile::~TableFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  discard();
}

void TableFile::fail(const char* what, int error_number) {
  error_ = std::string(what) + " " + name_ + ": " + std::strerror(error_number != 0 ? error_number : EIO);
}

void TableFile::discard() {
  if (temporary_.empty()) return;
  unlink(temporary_.c_str());
  forget(temporary_);
  temporary_.clear();
}

bool TableFile::open() {
  target_ = name_;
  struct stat info;
  // A name that is not a link (the usual case) needs no other look-up.
  bool exists = lstat(name_.c_str(), &info) == 0;
  const bool link = exists && S_ISLNK(info.st_mode);
  if (link) exists = stat(name_.c_str(), &info) == 0;
  if (exists) {
    if (S_ISDIR(info.st_mode)) {
      fail("cannot create", EISDIR);
      return false;
    }
    if (!S_ISREG(info.st_mode)) {  // a device, a FIFO: written in place
      errno = 0;
      descriptor_ = ::open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      if (descriptor_ < 0) fail("cannot create", errno);
      return descriptor_ >= 0;
    }
    // A link to a regular file: the file it points to is replaced.
    if (link) {
      if (char* resolved = realpath(name_.c_str(), nullptr)) {
        target_ = resolved;
        std::free(resolved);
      }
    }
  }
  const mode_t mode = exists ? (info.st_mode & 07777) : default_file_mode();

  const auto slash = target_.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = folder + "." + base + ".XXXXXX";
  errno = 0;
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    fail("cannot create", errno);
    return false;
  }
  temporary_ = pattern;
  remember(temporary_);
  fchmod(fd, mode);
  descriptor_ = fd;
  return true;
}

// Hands text to the file, all of it unless a write fails.
void TableFile::write_out(std::string_view text) {
  while (!text.empty() && write_error_ == 0) {
    const ssize_t written = ::write(descriptor_, text.data(), text.size());
    if (written < 0) {
      if (errno != EINTR) write_error_ = errno != 0 ? errno : EIO;
    } else if (written == 0) {
      write_error_ = EIO;
    } else {
      text.remove_prefix(static_cast<std::size_t>(written));
    }
  }
}

void TableFile::drain() {
  write_out(pending_);
  pending_.clear();
}

void TableFile::write(std::string_view text) {
  if (descriptor_ < 0 || text.empty() || write_error_ != 0) return;
  if (pending_.size() + text.size() > GATHERED_BYTES) drain();
  if (pending_.empty() && text.size() >= LARGE_PIECE) {
    write_out(text);  // a whole table at once: no copy
  } else {
    if (pending_.capacity() == 0) pending_.reserve(GATHERED_BYTES);
    pending_ += text;
  }
}

void TableFile::start_sync() {
  if (descriptor_ < 0) return;
  drain();
#ifdef SYNC_FILE_RANGE_WRITE
  // Linux: the writing to disk begins now; close() waits for it.
  if (!temporary_.empty() && write_error_ == 0) sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool TableFile::close() {
  if (descriptor_ >= 0) {
    drain();
    if (!temporary_.empty() && write_error_ == 0 && fsync(descriptor_) != 0) write_error_ = errno != 0 ? errno : EIO;
    errno = 0;
    const bool file_closed = ::close(descriptor_) == 0;
    descriptor_ = -1;
    if (!file_closed && write_error_ == 0) write_error_ = errno != 0 ? errno : EIO;
    closed_ = true;
  }
  if (write_error_ != 0) {
    fail("cannot write", write_error_);
    discard();
    return false;
  }
  return true;
}

bool TableFile::commit() {
  if (!closed_ && !close()) return false;
  if (temporary_.empty()) return write_error_ == 0;
  errno = 0;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("cannot write", errno);
    discard();
    return false;
  }
  forget(temporary_);
  temporary_.clear();
  return true;
}

}  // namespace alloy
