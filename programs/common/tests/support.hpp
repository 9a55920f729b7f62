// The project's test helpers, and the names a folder holds.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_runner.hpp"
#include "support/scratch_folder.hpp"
#include "support/text_files.hpp"

namespace alloy::tools::testing {

namespace fs = std::filesystem;
using test_support::WorkingScratchFolder;
using test_support::read_file;
using test_support::write_file;

// The names in a folder, sorted: no temporary file may be left behind.
inline std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace alloy::tools::testing
