#include "gnuplot.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "replacement_file.hpp"

extern char** environ;

namespace alloy::tools {
namespace {

// Closes a descriptor when it goes out of scope.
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

// A pipe whose ends are both above 2, so that the child's file actions
// never overwrite one of them while setting up another.
bool make_pipe(Fd& read_end, Fd& write_end) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int& end : ends) {
    if (end > 2) continue;
    const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, 3);
    ::close(end);
    end = moved;
  }
  read_end.reset(ends[0]);
  write_end.reset(ends[1]);
  return ends[0] >= 0 && ends[1] >= 0;
}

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
// error, so that neither pipe can fill up and stall both processes.  Closes
// to_child once the script is written or gnuplot stops reading it.
bool exchange(int to_child, int from_child, const std::string& script, std::string& messages,
              int& failure) {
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
    if (::poll(fds, static_cast<nfds_t>(count), -1) < 0) {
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

}  // namespace

RenderResult render_picture(const std::string& script, const std::filesystem::path& target,
                            PictureFormat format, const std::string& program) {
  RenderResult result;
  platform::ReplacementFile picture(target.string(), PROGRAM_FILE_RULES);
  if (!picture.open()) {
    result.error = describe(picture.error());
    return result;
  }
  result = render_picture_into(script, picture, format, program);
  if (result.ok() && !picture.commit()) result.error = describe(picture.error());
  return result;
}

RenderResult render_picture_into(const std::string& script, platform::ReplacementFile& picture,
                                 PictureFormat format, const std::string& program) {
  RenderResult result;

  Fd script_read, script_write, message_read, message_write;
  if (!make_pipe(script_read, script_write) || !make_pipe(message_read, message_write)) {
    result.error = "cannot start gnuplot: " + system_reason(errno);
    return result;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, script_read.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, picture.fd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, message_write.get(), STDERR_FILENO);
  // gnuplot gets the default signal actions, whatever this program ignores.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

  // The script is named as the file /dev/stdin: gnuplot reads a file in
  // blocks, but its standard input a character at a time, which takes
  // seconds for a diagram's datablocks.
  std::vector<char*> argv{const_cast<char*>(program.c_str()),
                          const_cast<char*>("--default-settings"),
                          const_cast<char*>("/dev/stdin"), nullptr};
  pid_t child = 0;
  const int spawned =
      ::posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    result.program_missing = spawned == ENOENT || spawned == EACCES;
    if (spawned == ENOENT) {
      result.error = "cannot run " + program +
                     ": not found (install gnuplot; on Debian the package gnuplot-nox)";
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
  if (!picture_file_complete(format, picture.fd())) {
    result.error = std::string("gnuplot exited without writing a complete ") + format_name(format) +
                   " picture";
  }
  return result;
}

}  // namespace alloy::tools
