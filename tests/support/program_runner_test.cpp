// The runner every whole-program test relies on: what it gives the program,
// what it collects, and that a program that hangs or floods its output fails
// the test quickly instead of stalling the suite.
#include "support/program_runner.hpp"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>

#include "support/scratch_folder.hpp"
#include "support/text_files.hpp"

namespace test_support {
namespace {

const char* const SHELL = "/bin/sh";

RunResult shell(const std::string& script, RunOptions options = {}) {
  options.arguments.insert(options.arguments.begin(), {"-c", script, "sh"});
  return run_program(SHELL, options);
}

TEST(RunProgram, GivesArgumentsFolderAndInputAndCollectsBothStreams) {
  ScratchFolder dir;
  const RunResult run = shell("cat; printf '%s|' \"$@\" >&2; pwd >&2; exit 3",
                              {.arguments = {"one word", ""}, .folder = dir.path(), .input = "typed\nlines"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "typed\nlines");
  EXPECT_EQ(run.err, "one word||" + std::filesystem::canonical(dir.path()).string() + "\n");
  EXPECT_FALSE(run.timed_out || run.over_limit || run.signal_sent);
}

TEST(RunProgram, ChangesTheEnvironment) {
  const std::string script = "echo \"${ADDED-unset} ${HOME-unset} ${PATH-unset}\"";
  const RunResult changed = shell(script, {.environment = {{"ADDED", "yes"}, {"HOME", std::nullopt}}});
  EXPECT_EQ(changed.out, std::string("yes unset ") + std::getenv("PATH") + "\n");
  const RunResult empty = shell(script, {.inherit_environment = false, .environment = {{"PATH", "/nowhere"}}});
  EXPECT_EQ(empty.out, "unset unset /nowhere\n");
  // Without the leak check the sanitizer runtime is told so; a value the
  // test sets itself still wins.
  const std::string asan = "echo \"${ASAN_OPTIONS-unset}\"";
  EXPECT_EQ(shell(asan, {.inherit_environment = false}).out, "unset\n");
  EXPECT_EQ(shell(asan, {.inherit_environment = false, .leak_check = false}).out, "detect_leaks=0\n");
  EXPECT_EQ(shell(asan, {.inherit_environment = false, .environment = {{"ASAN_OPTIONS", "x=1"}}, .leak_check = false})
                .out,
            "x=1\n");
}

TEST(RunProgram, ClosesOrRedirectsEachStandardStream) {
  // The shell looks before it opens the report, which could take a free descriptor.
  const std::string script =
      "r=; for fd in 0 1 2; do if [ -e /dev/fd/$fd ]; then r=\"$r$fd open \"; else r=\"$r$fd closed \"; fi; done; "
      "echo \"$r\" > report";
  ScratchFolder dir;
  const struct {
    Stream input, output, error;
    const char* report;
  } cases[] = {
      {Stream::closed(), Stream::captured(), Stream::captured(), "0 closed 1 open 2 open \n"},
      {Stream::captured(), Stream::closed(), Stream::captured(), "0 open 1 closed 2 open \n"},
      {Stream::captured(), Stream::captured(), Stream::closed(), "0 open 1 open 2 closed \n"},
  };
  for (const auto& c : cases) {
    const RunResult run = shell(script, {.folder = dir.path(),
                                         .standard_input = c.input,
                                         .standard_output = c.output,
                                         .standard_error = c.error});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(dir.read("report"), c.report);
  }

  write_file(dir / "in.txt", "from a file\n");
  const RunResult to_file = shell("cat; echo to the error file >&2",
                                  {.folder = dir.path(),
                                   .standard_input = Stream::file("in.txt"),
                                   .standard_output = Stream::file(dir / "out.txt"),
                                   .standard_error = Stream::file("err.txt")});
  EXPECT_EQ(to_file.status, 0);
  EXPECT_EQ(to_file.out + to_file.err, "");
  EXPECT_EQ(dir.read("out.txt"), "from a file\n");
  EXPECT_EQ(dir.read("err.txt"), "to the error file\n");

  const RunResult full = run_program("/bin/cat", {.input = "x", .standard_output = Stream::file("/dev/full")});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
}

TEST(RunProgram, SendsASignalOnceTheOutputHoldsAText) {
  const RunResult trapped = shell("trap 'echo caught >&2; exit 5' INT; echo ready; while :; do sleep 0.01; done",
                                  {.signal = SIGINT, .signal_after_output = "ready\n"});
  EXPECT_TRUE(trapped.signal_sent);
  EXPECT_EQ(trapped.status, 5);
  EXPECT_EQ(trapped.out, "ready\n");
  EXPECT_EQ(trapped.err, "caught\n");
  // The program starts with the default action, whatever the test's own.
  const RunResult ended = shell("echo one; echo two; exec sleep 10", {.signal = SIGINT, .signal_after_output = "two"});
  EXPECT_EQ(ended.status, 128 + SIGINT);
  EXPECT_EQ(ended.out, "one\ntwo\n");
}

TEST(RunProgram, KillsAProgramThatRunsPastItsTime) {
  RunResult run;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_NONFATAL_FAILURE(run = shell("echo started; sleep 30 & sleep 30", {.timeout = std::chrono::milliseconds(300)}),
                          "sh did not end within 300 ms and was killed");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(run.timed_out);
  EXPECT_EQ(run.status, 128 + SIGKILL);
  EXPECT_EQ(run.out, "started\n");
}

TEST(RunProgram, KillsAProgramThatFloodsItsOutput) {
  for (const char* script : {"while :; do echo 'Select mode : '; done", "while :; do echo again >&2; done"}) {
    RunResult run;
    EXPECT_NONFATAL_FAILURE(run = shell(script, {.output_limit = 100000}),
                            "sh wrote more than 100000 bytes to one stream and was killed");
    EXPECT_TRUE(run.over_limit);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.out.size() + run.err.size(), 100000u);
  }
}

TEST(RunProgram, AProgramThatCannotStartFailsTheTest) {
  RunResult run;
  EXPECT_NONFATAL_FAILURE(run = run_program("/no/such/program"), "cannot run \"/no/such/program\"");
  EXPECT_EQ(run.status, -1);
}

}  // namespace
}  // namespace test_support
