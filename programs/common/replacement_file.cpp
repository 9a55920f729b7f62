#include "replacement_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace alloy::tools {
namespace {

namespace fs = std::filesystem;

std::string reason(const char* what, int error) {
  return std::string(what) + ": " + std::strerror(error);
}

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

// The temporary files not yet committed, for the signal handler: a slot is
// in use while its flag is set, and its name is complete before the flag is.
constexpr std::size_t PENDING_SLOTS = 8;
char pending_names[PENDING_SLOTS][PATH_MAX];
volatile sig_atomic_t pending_used[PENDING_SLOTS];

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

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
    if (pending_used[i] && path == pending_names[i]) pending_used[i] = 0;
  }
}

extern "C" void remove_replacements_and_die(int signal_number) {
  for (std::size_t i = 0; i < PENDING_SLOTS; ++i) {
    if (pending_used[i]) ::unlink(pending_names[i]);
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

mode_t current_umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

}  // namespace

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    forget(temporary_);
  }
}

void remove_temporaries_on_signals() {
  for (const int signal_number : HANDLED_SIGNALS) {
    struct sigaction action {};
    action.sa_handler = remove_replacements_and_die;
    sigemptyset(&action.sa_mask);
    for (const int other : HANDLED_SIGNALS) sigaddset(&action.sa_mask, other);
    ::sigaction(signal_number, &action, nullptr);
  }
}

HeldSignals::HeldSignals() {
  sigset_t held;
  sigemptyset(&held);
  for (const int signal_number : HANDLED_SIGNALS) sigaddset(&held, signal_number);
  ::sigprocmask(SIG_BLOCK, &held, &former_);
}

HeldSignals::~HeldSignals() { ::sigprocmask(SIG_SETMASK, &former_, nullptr); }

bool ReplacementFile::open(std::string& error) {
  if (target_.empty()) {
    error = reason("cannot open", ENOENT);
    return false;
  }
  struct stat info {};
  if (::stat(target_.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      error = reason("cannot open", EISDIR);
      return false;
    }
    in_place_ = !S_ISREG(info.st_mode);
    if (!in_place_) {
      // A file without any write permission, or one this user may not
      // write, is protected: it is not replaced behind the user's back.
      if ((info.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        error = reason("cannot open", EACCES);
        return false;
      }
      mode_ = info.st_mode & 07777;
      keep_mode_ = true;
      group_ = static_cast<long>(info.st_gid);
      // A link is followed: the file it names is replaced, the link stays.
      std::error_code ignored;
      const fs::path resolved = fs::canonical(target_, ignored);
      if (!resolved.empty()) target_ = resolved;
    }
  } else {
    // Nothing there yet (or a dangling link, written through as before).
    struct stat link {};
    in_place_ = ::lstat(target_.c_str(), &link) == 0;
  }

  if (in_place_) {
    std::FILE* anonymous = std::tmpfile();
    if (anonymous == nullptr) {
      error = reason("cannot open: no temporary file", errno);
      return false;
    }
    fd_ = above_standard_streams(::fcntl(fileno(anonymous), F_DUPFD_CLOEXEC, 3));
    const int dup_error = errno;
    std::fclose(anonymous);
    if (fd_ < 0) {
      error = reason("cannot open", dup_error);
      return false;
    }
    return true;
  }

  // A hidden name beside the target, so that the rename stays in one file
  // system.
  const fs::path folder = target_.parent_path();
  std::string name = ".";
  name += target_.filename().string();
  name += ".XXXXXX";
  std::string temporary = folder.empty() ? name : (folder / name).string();
  fd_ = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd_ < 0) {
    error = reason("cannot open", errno);
    return false;
  }
  temporary_ = temporary;
  remember(temporary_);
  fd_ = above_standard_streams(fd_);
  if (fd_ < 0) {
    error = reason("cannot open", errno);
    return false;
  }
  return true;
}

bool ReplacementFile::commit(std::string& error) {
  if (in_place_) return commit_in_place(error);
  mode_t mode = keep_mode_ ? mode_ : (mode_ & ~current_umask());
  // The former file's group; where this user cannot give it, the group's
  // permissions would go to another group, and are dropped instead.
  if (group_ >= 0 && ::fchown(fd_, static_cast<uid_t>(-1), static_cast<gid_t>(group_)) != 0) mode &= ~mode_t{070};
  if (::fchmod(fd_, mode) != 0 || ::close(fd_) != 0) {
    fd_ = -1;
    error = reason("cannot write", errno);
    return false;
  }
  fd_ = -1;
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = reason("cannot write", errno);
    return false;
  }
  forget(temporary_);
  temporary_.clear();
  return true;
}

bool ReplacementFile::commit_in_place(std::string& error) {
  const int target = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (target < 0) {
    error = reason("cannot open", errno);
    return false;
  }
  bool written = ::lseek(fd_, 0, SEEK_SET) == 0;
  int write_error = errno;
  char buffer[1 << 16];
  while (written) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      written = n == 0;
      write_error = errno;
      break;
    }
    written = write_all(target, std::string_view(buffer, static_cast<std::size_t>(n)));
    write_error = errno;
  }
  if (::close(target) != 0 && written) {
    written = false;
    write_error = errno;
  }
  if (!written) {
    error = reason("cannot write", write_error);
    return false;
  }
  return true;
}

bool replace_file(const fs::path& path, std::string_view text, std::string& error) {
  ReplacementFile file(path);
  if (!file.open(error)) return false;
  if (!write_all(file.fd(), text)) {
    error = reason("cannot write", errno);
    return false;
  }
  return file.commit(error);
}

}  // namespace alloy::tools
