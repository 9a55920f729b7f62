// Runs a program as a user would, without a shell: arguments, working
// folder, environment, standard input, and what it prints and how it ends.
//
// The program gets at most `timeout` to end and each of its captured streams
// keeps at most `output_limit` bytes: a program that loops, at a prompt or
// anywhere else, is killed and fails the test within seconds instead of
// hanging it or filling memory or disk.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// Where one of the program's standard streams goes.
struct Stream {
  enum class Kind {
    captured,  // standard input: the text `input`; output: collected into the result
    closed,    // the descriptor is not open in the program
    file,      // `path`, opened for reading (standard input) or writing (output)
  };
  Kind kind = Kind::captured;
  std::filesystem::path path;

  static Stream captured() { return {}; }
  static Stream closed() { return {Kind::closed, {}}; }
  static Stream file(std::filesystem::path where) { return {Kind::file, std::move(where)}; }
};

struct RunOptions {
  std::vector<std::string> arguments{};  // after the program's own name
  std::filesystem::path folder{};        // the working folder; empty: the test's own
  std::string input{};                   // the whole standard input, when it is captured
  Stream standard_input = Stream::captured();
  Stream standard_output = Stream::captured();
  Stream standard_error = Stream::captured();
  // The program starts from the test's environment, or from an empty one,
  // then each name is set to its value, or removed when it has none.
  bool inherit_environment = true;
  std::vector<std::pair<std::string, std::optional<std::string>>> environment{};
  // The sanitizer build checks a program for leaks as it exits, which costs
  // about 50 ms of processor time a run.  Tests that start a program hundreds
  // of times only to see how each run ends turn the check off (the others
  // keep it); elsewhere the setting does nothing.
  bool leak_check = true;
  // When `signal` is not 0 it is sent once, as soon as the captured standard
  // output holds `signal_after_output` (at once when that is empty).
  int signal = 0;
  std::string signal_after_output{};
  std::chrono::milliseconds timeout = std::chrono::seconds(20);
  std::size_t output_limit = std::size_t{16} << 20;
};

struct RunResult {
  int status = -1;  // the exit status, or 128 + the signal that ended the program
  std::string out;  // what it wrote to captured streams
  std::string err;
  bool timed_out = false;     // killed after `timeout`
  bool over_limit = false;    // killed after writing more than `output_limit`
  bool signal_sent = false;   // `signal` was sent
};

// Runs `program`.  A program that cannot be started, runs out of time or
// writes too much fails the current test with a message saying so; the
// result then holds what was collected up to that point.
RunResult run_program(const std::filesystem::path& program, const RunOptions& options = {});

// True when gnuplot runs on this machine: the tests of real pictures skip
// without it.
bool gnuplot_installed();

}  // namespace test_support
