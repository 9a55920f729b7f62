// Runs the console program in a scratch folder with a typed dialogue on its
// standard input, and collects what it printed and wrote.
#pragma once

#include <filesystem>
#include <string>

#include "support/program_runner.hpp"
#include "support/scratch_folder.hpp"
#include "support/text_files.hpp"

namespace program_test {

namespace fs = std::filesystem;

using test_support::count_of;
using test_support::lines_of;
using test_support::read_file;
using test_support::RunResult;
using test_support::write_file;

inline std::string fixture(const std::string& name) { return read_file(fs::path(FIXTURE_DIR) / name); }

class ScratchFolder : public test_support::ScratchFolder {
 public:
  // Runs the program here with `input` as its whole standard input and an
  // empty environment.
  RunResult run(const std::string& input, bool leak_check = true) const {
    return test_support::run_program(
        BINARY_ALLOY_EXE,
        {.folder = path(), .input = input, .inherit_environment = false, .leak_check = leak_check});
  }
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

}  // namespace program_test
