// Running gnuplot without a shell.
#pragma once

#include <string>

namespace alloy::diagram {

// Creates (or truncates) the file at output_path, then runs the program
// `gnuplot` found on PATH with the script on its standard input and its
// standard output going to that file, so the file name never appears in the
// script.  Returns false with one line naming the reason on failure.
bool run_gnuplot(const std::string& script, const std::string& output_path, std::string& error,
                 const char* program = "gnuplot");

}  // namespace alloy::diagram
