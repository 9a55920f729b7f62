// Runs gnuplot on a script and puts the picture it draws in place.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace alloy::plot {

struct RenderResult {
  // One line saying what went wrong, to be shown after the picture's name;
  // empty when the picture is in place.
  std::string error;
  // What gnuplot wrote on its standard error (warnings), whatever the outcome.
  std::string messages;
  // Whether gnuplot could not be started at all (not installed): no other
  // picture will fare better.
  bool program_missing = false;
  bool ok() const { return error.empty(); }
};

// Starts `program` (looked up on PATH unless it holds a '/') without a
// shell, with "--default-settings" so that no start-up file of the user's
// changes the picture, feeds it the script on standard input and collects
// the picture from its standard output in a temporary file beside target.
// Only when gnuplot exits with status 0 and the picture is a complete SVG
// is the temporary file renamed to target; otherwise target is left as it
// was and the temporary file removed.
//
// Writing to a gnuplot that has died must not end this process, so SIGPIPE
// is ignored from the first call on.
RenderResult render_svg(const std::string& script, const std::filesystem::path& target,
                        const std::string& program = "gnuplot");

}  // namespace alloy::plot
