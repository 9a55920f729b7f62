// The parameter file: ten numbers in the order of PARAMETER_NAMES (L_alpha,
// L_beta, then g0 and g1 of G_alpha_A, G_alpha_B, G_beta_A, G_beta_B), written
// as five lines of two separated by a tab.  Any white space, or a single line,
// reads alike; nothing after the tenth number is read.  The same text reads
// alike from a file and from memory (a file handed over by a web page).
#pragma once

#include <string>
#include <string_view>

#include "model/model.hpp"

namespace alloy {

inline constexpr const char* PARAMETER_FILE_NAME = "Input_Values.txt";

// What kept the ten numbers from being read, and where: the first value that
// could not be read, or what the system said of the file.
struct ParameterFileError {
  enum class Kind {
    none,
    cannot_open,       // system_error says why
    cannot_read,       // system_error says why (EISDIR for a folder)
    not_regular_file,  // a FIFO or a device in the file's place
    missing,           // the text ends before `parameter`
    not_a_number,      // `parameter` is not a number
    too_large,         // `parameter` is too large for a double
  };
  Kind kind = Kind::none;
  int system_error = 0;
  int parameter = -1;  // index in PARAMETER_NAMES
};

// The reason as the programs show it after the file's name and ": ":
// "g1 of G_beta_B: not a number", "L_alpha: missing, the file ends after 0
// numbers", "cannot open: No such file or directory".
std::string parameter_file_reason(const ParameterFileError& error);

// Reads the ten numbers from text into parameters.  On failure the
// parameters are left unchanged and error says what and where.
bool read_parameter_text(std::string_view text, ModelParameters& parameters, ParameterFileError& error);

// The same from the file at path, which must be a regular file (a FIFO in its
// place is refused at once, not waited on).
bool read_parameter_file(const std::string& path, ModelParameters& parameters, ParameterFileError& error);

}  // namespace alloy
