// What the tools write on their standard output and standard error, and
// how they find out it could not be written.
#pragma once

#include <iosfwd>
#include <string_view>

namespace alloy::tools {

// Ignores SIGPIPE for the whole program, so that writing to a gnuplot that
// has died, or to a standard output nobody reads any more, fails with EPIPE
// instead of ending the program.  Called once, at the start of main.
void ignore_broken_pipes();

// Writes "PROGRAM: message" as one line on err, with any control character
// or byte that is not UTF-8 in the message escaped (\x1B).
void report(std::ostream& err, std::string_view program, std::string_view message);

// Flushes standard output (std::cout and C's stdout) and returns the exit
// status to end with.  When all of it was written, that is status.  When it
// could not be written it is 1 (or status, if that is already a failure),
// after "PROGRAM: standard output: cannot write: <reason>" on standard
// error; except when nobody reads standard output any more (a closed pipe,
// as after `| head -1`), which ends quietly.
int finish_standard_output(std::string_view program, int status);

}  // namespace alloy::tools
