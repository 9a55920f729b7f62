// Runs the console program in a scratch folder with a typed dialogue on its
// standard input, and collects what it printed and wrote.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/text_files.hpp"

namespace program_test {

namespace fs = std::filesystem;

using test_support::lines_of;
using test_support::read_file;
using test_support::write_file;

inline std::string fixture(const std::string& name) { return read_file(fs::path(FIXTURE_DIR) / name); }

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "binary-alloy-run-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  std::string read(const std::string& name) const { return read_file(path_ / name); }

  // Runs the program here with `input` as its whole standard input.
  RunResult run(const std::string& input) const {
    const fs::path in = path_ / ".stdin", out = path_ / ".stdout", err = path_ / ".stderr";
    write_file(in, input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, path_.c_str());
    char* argv[] = {const_cast<char*>(BINARY_ALLOY_EXE), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    RunResult result;
    if (posix_spawn(&pid, BINARY_ALLOY_EXE, &actions, nullptr, argv, envp) == 0) {
      int wstatus = 0;
      waitpid(pid, &wstatus, 0);
      result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = read_file(out);
    result.err = read_file(err);
    fs::remove(in);
    fs::remove(out);
    fs::remove(err);
    return result;
  }

 private:
  fs::path path_;
};

// The transcript after the seven banner lines.
inline std::string after_banner(const std::string& out) {
  std::size_t pos = 0;
  for (int i = 0; i < 7 && pos != std::string::npos; ++i) {
    pos = out.find('\n', pos);
    if (pos != std::string::npos) ++pos;
  }
  return pos == std::string::npos ? std::string() : out.substr(pos);
}

inline int count_of(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos + part.size())) ++n;
  return n;
}

inline int line_count(const std::string& text) { return count_of(text, "\n"); }

}  // namespace program_test
