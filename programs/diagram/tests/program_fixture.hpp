// Running binary-alloy-diagram as a user runs it, in a folder of its own:
// the fixture of the whole-program tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_runner.hpp"
#include "support/scratch_folder.hpp"
#include "support/text_files.hpp"

namespace alloy::diagram_program {

using Outcome = test_support::RunResult;
using test_support::read_file;

// Where the program's standard streams go besides the usual (standard input
// from /dev/null, the others captured).
struct Streams {
  std::string out;  // a file for standard output instead of the capture
  int out_fd = -1;  // a descriptor of this process for standard output
  int closed = 0;   // a bit per descriptor 0-2 the program starts without
};

class Program : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return folder_ + "/" + name; }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
  void write(const std::string& name, const std::string& text) const { test_support::write_file(path(name), text); }

  // A folder for PATH holding a stand-in for gnuplot that reads its script
  // and runs body.
  std::string fake_gnuplot(const std::string& body) const {
    const std::string folder = path("bin");
    std::filesystem::create_directory(folder);
    write("bin/gnuplot", "#!/bin/sh\ncat > /dev/null\n" + body);
    std::filesystem::permissions(folder + "/gnuplot", std::filesystem::perms::owner_all);
    return folder;
  }

  // Runs the program in the test's folder; `path_variable`, when given,
  // replaces PATH.
  Outcome run(const std::vector<std::string>& arguments, const char* path_variable = nullptr,
              const Streams& streams = {}) const {
    using test_support::Stream;
    test_support::RunOptions options{.arguments = arguments, .folder = scratch_.path()};
    if (path_variable != nullptr) options.environment = {{"PATH", path_variable}};
    options.standard_input = Stream::file("/dev/null");
    if (!streams.out.empty()) options.standard_output = Stream::file(streams.out);
    // The child inherits the descriptor and opens it again by its number.
    if (streams.out_fd >= 0) options.standard_output = Stream::file("/proc/self/fd/" + std::to_string(streams.out_fd));
    if (streams.closed & 1) options.standard_input = Stream::closed();
    if (streams.closed & 2) options.standard_output = Stream::closed();
    if (streams.closed & 4) options.standard_error = Stream::closed();
    return test_support::run_program(DIAGRAM_EXE, options);
  }

  test_support::ScratchFolder scratch_;
  std::string folder_ = scratch_.path().string();
};

namespace detail {

// "DDD.DD" (decimals = 2) or "D.DDDDDD" (decimals = 6, one digit before).
inline bool is_fixed(const std::string& text, std::size_t decimals, bool one_digit_before) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos || point == 0 || text.size() - point - 1 != decimals) return false;
  if (one_digit_before && point != 1) return false;
  return std::all_of(text.begin(), text.end(), [](char c) { return c == '.' || std::isdigit(static_cast<unsigned char>(c)); }) &&
         std::count(text.begin(), text.end(), '.') == 1;
}

}  // namespace detail

// True when a row of the table has the table's layout: "T\tP+Q\tX\tX" (a
// two-phase field) or "T\tP\t\t" (one phase across), T with two decimals, X
// with one digit before the point and six after, P and Q among `fields`, and
// `single` the phases a single-phase row may name.
inline bool is_table_row(const std::string& row, const std::vector<std::string>& fields,
                         const std::vector<std::string>& single) {
  std::vector<std::string> cells(1);
  for (char c : row) {
    if (c == '\t') cells.emplace_back();
    else cells.back() += c;
  }
  if (cells.size() != 4 || !detail::is_fixed(cells[0], 2, false)) return false;
  auto among = [](const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (cells[2].empty() && cells[3].empty()) return among(single, cells[1]);
  const std::size_t plus = cells[1].find('+');
  if (plus == std::string::npos) return false;
  return among(fields, cells[1].substr(0, plus)) && among(fields, cells[1].substr(plus + 1)) &&
         detail::is_fixed(cells[2], 6, true) && detail::is_fixed(cells[3], 6, true);
}

}  // namespace alloy::diagram_program
