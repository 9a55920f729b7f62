// Runs gnuplot on a script and puts the picture it draws in place.
#pragma once

#include <filesystem>
#include <string>

#include "picture_format.hpp"
#include "replacement_file.hpp"

namespace alloy::tools {

struct RenderResult {
  // One line saying what went wrong, to be shown after the picture's name;
  // empty when the picture is in place.
  std::string error;
  // What gnuplot wrote on its standard error (warnings), whatever the outcome.
  std::string messages;
  // Whether gnuplot could not be started at all (not installed): no other
  // picture will fare better, and the error names no picture.
  bool program_missing = false;
  bool ok() const { return error.empty(); }
};

// Starts `program` (looked up on PATH unless it holds a '/') without a
// shell, with "--default-settings" so that no start-up file of the user's
// changes the picture, feeds it the script on standard input (named to it as
// the file /dev/stdin, which it reads faster) and collects
// the picture from its standard output in a ReplacementFile for target.
// Only when gnuplot exits with status 0 and the picture is complete for its
// format does it take the target's place; otherwise the target is left as
// it was.  The script chooses the terminal and leaves the output on
// standard output ("set output" without a name), so that no file name ever
// reaches gnuplot.
//
// Writing to a gnuplot that has died must not end the process: the
// program's main ignores SIGPIPE before calling this.
RenderResult render_picture(const std::string& script, const std::filesystem::path& target,
                            PictureFormat format, const std::string& program = "gnuplot");

// The same into an opened ReplacementFile, which is left uncommitted for the
// caller to put in place with the files that belong with it.
RenderResult render_picture_into(const std::string& script, platform::ReplacementFile& picture,
                                 PictureFormat format, const std::string& program = "gnuplot");

}  // namespace alloy::tools
