#include "gnuplot.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>
#include <vector>

extern char** environ;

namespace alloy::plot {
namespace {

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

std::string system_reason(int error) { return std::strerror(error); }

// The last line of gnuplot's messages that says something: gnuplot repeats
// the offending script line and marks it with a caret before the reason.
std::string last_message_line(const std::string& messages) {
  std::string last;
  std::size_t start = 0;
  while (start < messages.size()) {
    std::size_t end = messages.find('\n', start);
    if (end == std::string::npos) end = messages.size();
    std::string line = messages.substr(start, end - start);
    const auto first = line.find_first_not_of(" \t\r^");
    if (first != std::string::npos) last = line.substr(first);
    start = end + 1;
  }
  while (!last.empty() && (last.back() == '\r' || last.back() == ' ')) last.pop_back();
  return last;
}

// Feeds the script to gnuplot's standard input while collecting its standard
// error, so that neither pipe can fill up and stall both processes.
bool exchange(int to_child, int from_child, const std::string& script, std::string& messages, int& failure) {
  std::size_t written = 0;
  bool writing = true;
  if (script.empty()) {
    ::close(to_child);
    writing = false;
  }
  bool reading = true;
  while (writing || reading) {
    pollfd fds[2];
    int count = 0;
    if (reading) fds[count++] = {from_child, POLLIN, 0};
    if (writing) fds[count++] = {to_child, POLLOUT, 0};
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      failure = errno;
      if (writing) ::close(to_child);
      return false;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == from_child) {
        char buffer[4096];
        const ssize_t got = ::read(from_child, buffer, sizeof buffer);
        if (got > 0) {
          messages.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
          reading = false;
        }
      } else {
        const ssize_t put = ::write(to_child, script.data() + written, script.size() - written);
        if (put > 0) written += static_cast<std::size_t>(put);
        // A gnuplot that stopped reading (it failed, or died) is told by its
        // exit status; the rest of the script is dropped.
        if ((put < 0 && errno != EINTR && errno != EAGAIN) || written == script.size()) {
          ::close(to_child);
          writing = false;
        }
      }
    }
  }
  return true;
}

// Whether the file holds an SVG document to its closing tag.
bool complete_svg(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || info.st_size < 16) return false;
  char tail[16];
  const off_t at = info.st_size - static_cast<off_t>(sizeof tail);
  if (::pread(fd, tail, sizeof tail, at) != static_cast<ssize_t>(sizeof tail)) return false;
  const std::string text(tail, sizeof tail);
  return text.find("</svg>") != std::string::npos;
}

}  // namespace

RenderResult render_svg(const std::string& script, const std::filesystem::path& target, const std::string& program) {
  static std::once_flag ignore_sigpipe;
  std::call_once(ignore_sigpipe, [] { std::signal(SIGPIPE, SIG_IGN); });

  RenderResult result;
  const auto folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  // A hidden name beside the target, so that the rename stays in one file system.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  std::string temporary = (folder / name).string();
  Fd output(::mkostemp(temporary.data(), O_CLOEXEC));
  if (output.get() < 0) {
    result.error = "cannot create a temporary file beside it: " + system_reason(errno);
    return result;
  }
  bool keep_temporary = false;
  struct Cleanup {
    const std::string& path;
    const bool& keep;
    ~Cleanup() {
      if (!keep) ::unlink(path.c_str());
    }
  } cleanup{temporary, keep_temporary};

  int script_pipe[2];
  int message_pipe[2];
  if (::pipe2(script_pipe, O_CLOEXEC) != 0) {
    result.error = "cannot start gnuplot: " + system_reason(errno);
    return result;
  }
  Fd script_read(script_pipe[0]), script_write(script_pipe[1]);
  if (::pipe2(message_pipe, O_CLOEXEC) != 0) {
    result.error = "cannot start gnuplot: " + system_reason(errno);
    return result;
  }
  Fd message_read(message_pipe[0]), message_write(message_pipe[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, script_read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, message_write.get(), STDERR_FILENO);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>("--default-settings"), nullptr};
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    result.program_missing = spawned == ENOENT || spawned == EACCES;
    if (spawned == ENOENT) {
      result.error = "cannot run " + program + ": not found (install gnuplot; on Debian the package gnuplot-nox)";
    } else {
      result.error = "cannot run " + program + ": " + system_reason(spawned);
    }
    return result;
  }
  script_read.reset();
  message_write.reset();

  // exchange() closes the script pipe itself, so that gnuplot sees the end of
  // its input before this process waits for it.
  const int write_end = script_write.release();
  ::fcntl(write_end, F_SETFL, ::fcntl(write_end, F_GETFL) | O_NONBLOCK);
  int failure = 0;
  const bool exchanged = exchange(write_end, message_read.get(), script, result.messages, failure);

  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      result.error = "lost track of gnuplot: " + system_reason(errno);
      return result;
    }
  }
  if (!exchanged) {
    result.error = "cannot talk to gnuplot: " + system_reason(failure);
    return result;
  }
  if (WIFSIGNALED(status)) {
    result.error = "gnuplot was killed by signal " + std::to_string(WTERMSIG(status));
    return result;
  }
  if (WEXITSTATUS(status) != 0) {
    const std::string reason = last_message_line(result.messages);
    result.error = "gnuplot failed with exit status " + std::to_string(WEXITSTATUS(status)) +
                   (reason.empty() ? "" : ": " + reason);
    return result;
  }
  if (!complete_svg(output.get())) {
    result.error = "gnuplot exited without writing a complete SVG picture";
    return result;
  }
  // The picture is readable like any other file the user creates.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(output.get(), 0666 & ~mask);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    result.error = "cannot rename the finished picture into place: " + system_reason(errno);
    return result;
  }
  keep_temporary = true;
  return result;
}

}  // namespace alloy::plot
