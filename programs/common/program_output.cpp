#include "program_output.hpp"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/file_names.hpp"

namespace alloy::tools {

void ignore_broken_pipes() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

void report(std::ostream& err, std::string_view program, std::string_view message) {
  // A name from a file may hold anything: no byte of it may move the cursor,
  // clear the screen or end the line early.
  err << program << ": " << platform::escape_controls(message) << '\n';
}

int finish_standard_output(std::string_view program, int status) {
  // A text longer than the buffer (the help) is written as it is given: a
  // write that failed then left nothing to flush again, and its reason in
  // errno, the callers writing nothing else before they come here.
  const bool failed_before = !std::cout;
  const int reason_before = errno;
  errno = 0;
  std::cout.flush();
  bool failed = !std::cout;
  int error = errno;
  // C's buffer keeps what it could not write: flushing again tells the
  // reason even when the first failure came earlier.
  if (std::fflush(stdout) != 0) {
    failed = true;
    error = errno;
  }
  if (std::ferror(stdout)) failed = true;
  if (!failed) return status;
  const int failure = status != 0 ? status : 1;
  if (error == 0 && failed_before) error = reason_before;
  if (error == EPIPE) return failure;
  std::string message = "standard output: cannot write";
  if (error != 0) message += std::string(": ") + std::strerror(error);
  report(std::cerr, program, message);
  return failure;
}

}  // namespace alloy::tools
