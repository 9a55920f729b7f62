#include "platform/replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace alloy::platform {
namespace {

// The temporary files not yet committed, for the signal handler: a slot is
// in use while its flag is set, and its name is complete before the flag is.
constexpr std::size_t PENDING_SLOTS = 8;
char pending_names[PENDING_SLOTS][PATH_MAX];
volatile sig_atomic_t pending_used[PENDING_SLOTS];

void remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return;
  for (std::size_t i = 0; i < PENDING_SLOTS; ++i) {
    if (pending_used[i]) continue;
    std::memcpy(pending_names[i], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending_used[i] = 1;
    return;
  }
}

void forget(const std::string& path) {
  for (std::size_t i = 0; i < PENDING_SLOTS; ++i) {
    if (pending_used[i] && path == pending_names[i]) {
      pending_used[i] = 0;
      return;  // a name is remembered once
    }
  }
}

extern "C" void remove_temporaries_and_die(int signal_number) {
  for (std::size_t i = 0; i < PENDING_SLOTS; ++i) {
    if (pending_used[i]) ::unlink(pending_names[i]);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

constexpr int HELD_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// What write() gathers before handing it to the file, and the size from
// which a piece is handed over as it is.
constexpr std::size_t GATHERED_BYTES = 64 * 1024;
constexpr std::size_t LARGE_PIECE = 4096;

// The mode a new file gets from open: 0666 less the umask.
mode_t default_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int error_or_eio() { return errno != 0 ? errno : EIO; }

// A descriptor above 2, so that it can never be mistaken for a standard
// stream (in a child's file actions, say).  Closes fd when it moves it.
int above_standard_streams(int fd) {
  if (fd < 0 || fd > 2) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

// Writes all of text to the descriptor, retrying after interruptions; the
// errno value of a failure, or 0.
int write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno != EINTR) return error_or_eio();
    } else if (written == 0) {
      return EIO;
    } else {
      text.remove_prefix(static_cast<std::size_t>(written));
    }
  }
  return 0;
}

}  // namespace

void remove_temporaries_on_signals(bool also_on_broken_pipe) {
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_die;
  sigemptyset(&action.sa_mask);
  for (const int other : HELD_SIGNALS) sigaddset(&action.sa_mask, other);
  if (also_on_broken_pipe) sigaddset(&action.sa_mask, SIGPIPE);
  for (const int signal_number : HELD_SIGNALS) ::sigaction(signal_number, &action, nullptr);
  if (also_on_broken_pipe) ::sigaction(SIGPIPE, &action, nullptr);
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal_number : HELD_SIGNALS) sigaddset(&held, signal_number);
  ::sigprocmask(SIG_BLOCK, &held, &former_);
}

HeldSignals::~HeldSignals() { ::sigprocmask(SIG_SETMASK, &former_, nullptr); }

ReplacementFile::ReplacementFile(std::string target, ReplacementRules rules)
    : target_(std::move(target)), rules_(rules) {}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  discard();
}

bool ReplacementFile::fail(FileError::Step step, int number) {
  error_ = {step, number != 0 ? number : EIO};
  return false;
}

void ReplacementFile::discard() {
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  forget(temporary_);
  temporary_.clear();
}

bool ReplacementFile::open() {
  if (target_.empty()) return fail(FileError::Step::open, ENOENT);
  struct stat info {};
  // A name that is not a link (the usual case) needs no other look-up.
  bool exists = ::lstat(target_.c_str(), &info) == 0;
  const bool link = exists && S_ISLNK(info.st_mode);
  if (link) exists = ::stat(target_.c_str(), &info) == 0;
  const bool dangling = link && !exists;
  if (exists && S_ISDIR(info.st_mode)) return fail(FileError::Step::open, EISDIR);

  if ((exists && !S_ISREG(info.st_mode)) || (dangling && rules_.device_takes_whole_content)) {
    errno = 0;
    if (rules_.device_takes_whole_content) {
      std::FILE* anonymous = std::tmpfile();
      if (anonymous == nullptr) return fail(FileError::Step::temporary, errno);
      fd_ = ::fcntl(fileno(anonymous), F_DUPFD_CLOEXEC, 3);
      const int dup_error = errno;
      std::fclose(anonymous);
      if (fd_ < 0) return fail(FileError::Step::open, dup_error);
      staged_ = true;
      return true;
    }
    fd_ = above_standard_streams(::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return fd_ >= 0 || fail(FileError::Step::open, errno);
  }

  long group = -1;
  if (exists) {
    if (rules_.refuse_protected_files &&
        ((info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)) {
      return fail(FileError::Step::open, EACCES);
    }
    if (rules_.keep_group) group = static_cast<long>(info.st_gid);
    // A link to a regular file: the file it points to is replaced, the link
    // stays.
    if (link) {
      if (char* resolved = ::realpath(target_.c_str(), nullptr)) {
        target_ = resolved;
        std::free(resolved);
      }
    }
  }
  return open_temporary(exists ? (info.st_mode & 07777) : default_file_mode(), group);
}

// A hidden name beside the target, so that the rename stays in one file
// system.
bool ReplacementFile::open_temporary(unsigned mode, long group) {
  const auto slash = target_.rfind('/');
  const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
  std::string pattern;
  pattern.reserve(target_.size() + 8);
  pattern.append(target_, 0, base).append(1, '.').append(target_, base).append(".XXXXXX");
  errno = 0;
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return fail(FileError::Step::open, errno);
  temporary_ = pattern;
  remember(temporary_);
  fd_ = above_standard_streams(fd);
  if (fd_ < 0) {
    const int error = errno;
    discard();
    return fail(FileError::Step::open, error);
  }
  // The former file's group; where this user cannot give it, the group's
  // permissions would go to another group, and are dropped instead.
  if (group >= 0 && ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(group)) != 0) mode &= ~mode_t{070};
  if (::fchmod(fd_, static_cast<mode_t>(mode)) != 0) write_error_ = error_or_eio();
  return true;
}

// Hands text to the file, all of it unless a write fails.
void ReplacementFile::write_out(std::string_view text) {
  if (write_error_ == 0) write_error_ = write_all(fd_, text);
}

void ReplacementFile::drain() {
  write_out(pending_);
  pending_.clear();
}

bool ReplacementFile::write(std::string_view text) {
  if (fd_ < 0 || text.empty() || write_error_ != 0) return write_error_ == 0;
  if (pending_.size() + text.size() > GATHERED_BYTES) drain();
  if (pending_.empty() && text.size() >= LARGE_PIECE) {
    write_out(text);  // a whole table at once: no copy
  } else {
    if (pending_.capacity() == 0) pending_.reserve(GATHERED_BYTES);
    pending_ += text;
  }
  return write_error_ == 0;
}

void ReplacementFile::start_sync() {
  if (fd_ < 0) return;
  drain();
#ifdef SYNC_FILE_RANGE_WRITE
  // Linux: the writing to disk begins now; close() waits for it.
  if (!temporary_.empty() && rules_.durable && write_error_ == 0) {
    sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
  }
#endif
}

// The staged content, copied onto the device in one piece.
bool ReplacementFile::copy_to_device() {
  const int device = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (device < 0) return fail(FileError::Step::open, errno);
  int error = ::lseek(fd_, 0, SEEK_SET) == 0 ? 0 : error_or_eio();
  char buffer[1 << 16];
  while (error == 0) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) error = error_or_eio();
    if (got <= 0) break;
    error = write_all(device, std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  if (::close(device) != 0 && error == 0) error = error_or_eio();
  write_error_ = error;
  return error == 0;
}

bool ReplacementFile::close() {
  if (fd_ >= 0) {
    drain();
    if (staged_ && write_error_ == 0) {
      copy_to_device();
    } else if (!temporary_.empty() && rules_.durable && write_error_ == 0 && ::fsync(fd_) != 0) {
      write_error_ = error_or_eio();
    }
    errno = 0;
    const bool file_closed = ::close(fd_) == 0;
    fd_ = -1;
    if (!file_closed && write_error_ == 0) write_error_ = error_or_eio();
    closed_ = true;
  }
  if (!error_ && write_error_ != 0) fail(FileError::Step::write, write_error_);
  if (error_) {
    discard();
    return false;
  }
  return true;
}

bool ReplacementFile::commit() {
  if (!closed_ && !close()) return false;
  if (temporary_.empty()) return !error_;
  errno = 0;
  if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail(FileError::Step::write, errno);
    discard();
    return false;
  }
  forget(temporary_);
  temporary_.clear();
  return true;
}

}  // namespace alloy::platform
