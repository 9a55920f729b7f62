// Helpers of the plot tests: fixture folders, running binary-alloy-plot, and
// reading back what an SVG picture from gnuplot shows.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/program_runner.hpp"
#include "support/scratch_folder.hpp"
#include "support/text_files.hpp"

#include "support/svg_picture.hpp"

namespace alloy::plot::testing {

namespace fs = std::filesystem;

using test_support::copy_files;
using test_support::lines_of;
using test_support::listing;
using test_support::read_file;
using test_support::RunResult;
using test_support::ScratchFolder;
using test_support::write_file;

inline fs::path fixture(const std::string& name) { return fs::path(PLOT_FIXTURES) / name; }

// Copies the fixture's tables into folder (created when missing).
inline void copy_fixture(const std::string& name, const fs::path& folder) { copy_files(fixture(name), folder); }

// Where the program's standard streams go besides the usual (standard
// output and error captured).
struct Streams {
  std::string out;  // a file for standard output instead of the capture
  int closed = 0;   // a bit per descriptor 0-2 the program starts without
};

// Runs binary-alloy-plot with args in folder cwd; path replaces PATH when
// it is not empty.
inline RunResult run_plot(const std::vector<std::string>& args, const fs::path& cwd, const std::string& path = "",
                          const Streams& streams = {}) {
  test_support::RunOptions options{.arguments = args, .folder = cwd};
  if (!path.empty()) options.environment = {{"PATH", path}};
  if (!streams.out.empty()) options.standard_output = test_support::Stream::file(streams.out);
  if (streams.closed & 1) options.standard_input = test_support::Stream::closed();
  if (streams.closed & 2) options.standard_output = test_support::Stream::closed();
  if (streams.closed & 4) options.standard_error = test_support::Stream::closed();
  return test_support::run_program(PLOT_EXE, options);
}

// What a gnuplot SVG shows: tests/support/svg_picture.hpp.
using alloy::svg_test::Picture;
using alloy::svg_test::Point;
using alloy::svg_test::Polyline;
using alloy::svg_test::Series;
using alloy::svg_test::read_picture;

inline Picture read_picture_file(const fs::path& path) { return read_picture(read_file(path)); }

}  // namespace alloy::plot::testing
