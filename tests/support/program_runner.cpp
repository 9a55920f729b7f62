#include "support/program_runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace test_support {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A file descriptor closed when it goes out of scope.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset();
    fd_ = std::exchange(other.fd_, -1);
    return *this;
  }
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::vector<std::string> environment_of(const RunOptions& options) {
  std::vector<std::string> variables;
  if (options.inherit_environment) {
    for (char** e = environ; *e != nullptr; ++e) variables.emplace_back(*e);
  }
  auto set = [&](const std::string& name, const std::optional<std::string>& value) {
    const std::string prefix = name + "=";
    std::erase_if(variables, [&](const std::string& v) { return v.rfind(prefix, 0) == 0; });
    if (value) variables.push_back(prefix + *value);
  };
  if (!options.leak_check) set("ASAN_OPTIONS", "detect_leaks=0");
  for (const auto& [name, value] : options.environment) set(name, value);
  return variables;
}

std::vector<char*> pointers_to(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& word : words) pointers.push_back(word.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The text as an unnamed file read from its start: the program sees what it
// sees when its input is redirected from a file.
Descriptor file_holding(const std::string& text) {
  Descriptor file(::memfd_create("standard-input", MFD_CLOEXEC));
  if (file.get() < 0) return file;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(file.get(), text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Descriptor();
    done += static_cast<std::size_t>(written);
  }
  if (::lseek(file.get(), 0, SEEK_SET) != 0) return Descriptor();
  return file;
}

// What is collected from one captured output stream.
struct Capture {
  Descriptor read_end;
  std::string* text = nullptr;
};

}  // namespace

RunResult run_program(const fs::path& program, const RunOptions& options) {
  RunResult result;
  const std::string name = program.filename().string();
  const fs::path executable = fs::absolute(program);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The folder first: relative paths of redirected streams are the program's.
  if (!options.folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

  Descriptor input;
  switch (options.standard_input.kind) {
    case Stream::Kind::captured:
      input = file_holding(options.input);
      if (input.get() < 0) {
        ADD_FAILURE() << name << ": cannot hold its standard input: " << std::strerror(errno);
        posix_spawn_file_actions_destroy(&actions);
        return result;
      }
      posix_spawn_file_actions_adddup2(&actions, input.get(), STDIN_FILENO);
      break;
    case Stream::Kind::closed: posix_spawn_file_actions_addclose(&actions, STDIN_FILENO); break;
    case Stream::Kind::file:
      posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, options.standard_input.path.c_str(), O_RDONLY, 0);
      break;
  }

  Capture captures[2];
  const std::pair<const Stream*, int> outputs[2] = {{&options.standard_output, STDOUT_FILENO},
                                                    {&options.standard_error, STDERR_FILENO}};
  Descriptor write_ends[2];
  for (int i = 0; i < 2; ++i) {
    const auto [stream, fd] = outputs[i];
    switch (stream->kind) {
      case Stream::Kind::captured: {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
          ADD_FAILURE() << name << ": cannot make a pipe: " << std::strerror(errno);
          posix_spawn_file_actions_destroy(&actions);
          return result;
        }
        captures[i].read_end = Descriptor(ends[0]);
        captures[i].text = i == 0 ? &result.out : &result.err;
        write_ends[i] = Descriptor(ends[1]);
        posix_spawn_file_actions_adddup2(&actions, ends[1], fd);
        break;
      }
      case Stream::Kind::closed: posix_spawn_file_actions_addclose(&actions, fd); break;
      case Stream::Kind::file:
        posix_spawn_file_actions_addopen(&actions, fd, stream->path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        break;
    }
  }

  // The program starts with the default handling of the signals a test
  // might send or a closed pipe raises, none blocked, in a process group of
  // its own so that whatever it starts ends with it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::vector<std::string> words{executable.string()};
  words.insert(words.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> variables = environment_of(options);
  std::vector<char*> argv = pointers_to(words);
  std::vector<char*> envp = pointers_to(variables);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  input.reset();
  for (Descriptor& end : write_ends) end.reset();
  if (spawned != 0) {
    ADD_FAILURE() << "cannot run " << executable << ": " << std::strerror(spawned);
    return result;
  }

  const Clock::time_point deadline = Clock::now() + options.timeout;
  bool killed = false;
  auto kill_all = [&] {
    ::kill(-pid, SIGKILL);
    killed = true;
  };
  std::size_t searched = 0;  // of the output, for the text that sends the signal
  auto signal_when_due = [&] {
    if (options.signal == 0 || result.signal_sent) return;
    if (!options.signal_after_output.empty() &&
        result.out.find(options.signal_after_output, searched) == std::string::npos) {
      searched = result.out.size() - std::min(result.out.size(), options.signal_after_output.size() - 1);
      return;
    }
    ::kill(-pid, options.signal);
    result.signal_sent = true;
  };
  signal_when_due();

  // Collects the output until both captured streams are closed.
  for (;;) {
    pollfd polled[2];
    Capture* polled_capture[2];
    nfds_t count = 0;
    for (Capture& capture : captures) {
      if (capture.read_end.get() < 0) continue;
      polled[count] = {capture.read_end.get(), POLLIN, 0};
      polled_capture[count++] = &capture;
    }
    if (count == 0) break;
    const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (remaining.count() <= 0) {
      result.timed_out = true;
      kill_all();
      break;
    }
    const int ready = ::poll(polled, count, static_cast<int>(std::min<long long>(remaining.count(), 1000)));
    if (ready < 0 && errno != EINTR) {
      ADD_FAILURE() << name << ": poll: " << std::strerror(errno);
      kill_all();
      break;
    }
    for (nfds_t i = 0; ready > 0 && i < count; ++i) {
      if (polled[i].revents == 0) continue;
      Capture& capture = *polled_capture[i];
      char buffer[1 << 16];
      const ssize_t got = ::read(capture.read_end.get(), buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        capture.read_end.reset();
        continue;
      }
      const std::size_t room = options.output_limit - capture.text->size();
      capture.text->append(buffer, std::min(room, static_cast<std::size_t>(got)));
      if (static_cast<std::size_t>(got) > room) result.over_limit = true;
    }
    if (result.over_limit) {
      kill_all();
      break;
    }
    signal_when_due();
  }

  // Waits for the end; a program that closed its output but goes on is
  // given the rest of its time.
  int wait_status = 0;
  auto pause = std::chrono::microseconds(100);
  for (;;) {
    const pid_t ended = ::waitpid(pid, &wait_status, killed ? 0 : WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) {
      ADD_FAILURE() << name << ": waitpid: " << std::strerror(errno);
      return result;
    }
    if (ended == 0) {
      if (Clock::now() >= deadline) {
        result.timed_out = true;
        kill_all();
      } else {
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
      }
    }
  }
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);

  if (result.timed_out) {
    ADD_FAILURE() << name << " did not end within " << options.timeout.count() << " ms and was killed";
  }
  if (result.over_limit) {
    ADD_FAILURE() << name << " wrote more than " << options.output_limit << " bytes to one stream and was killed";
  }
  return result;
}

bool gnuplot_installed() { return std::system("gnuplot --version > /dev/null 2>&1") == 0; }

}  // namespace test_support
