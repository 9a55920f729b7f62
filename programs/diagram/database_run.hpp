// binary-alloy-diagram on a system read from a thermodynamic database:
// reading the file, choosing the system, mapping it and writing the results.
#pragma once

#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "picture_options.hpp"

namespace alloy::diagram {

struct DatabaseRun {
  std::string tdb_path;
  std::string components;  // "A,B" as given
  std::string phases;      // "P1,P2,..." as given
  bool phases_given = false;
  double from = 800.0;
  double to = 1500.0;
  double step = 0.1;
  std::string out_path;  // empty: the default for the run's kind
  const PictureOptions* pictures = nullptr;  // the pictures asked for, if any
  bool gx = false;       // the G-X table at gx_at instead of the diagram
  double gx_at = 0.0;
  bool step_run = false;  // the property diagram of the alloy X(B) = step_at
  double step_at = 0.0;
  bool scheil = false;    // the Scheil path of the alloy X(B) = scheil_at, from --to down
  double scheil_at = 0.0;
};

inline constexpr const char* DATABASE_TABLE_FILE = "PhaseDiagram.txt";
inline constexpr const char* GX_TABLE_FILE = "GX.txt";
inline constexpr const char* STEP_TABLE_FILE = "Step.txt";
inline constexpr const char* SCHEIL_TABLE_FILE = "Scheil.txt";

// The table's name when --out is not given, for the run's kind.
const char* default_table_file(const DatabaseRun& run);

// Runs it, with every message as one line on standard error through
// tools::report; returns the exit status (2 for a malformed option value, 1
// for any other failure).
int run_database(const DatabaseRun& run, const char* program);

// "A,B" split into its two names; false with one line naming --components
// and the reason otherwise.
bool split_components(const std::string& text, std::string& a, std::string& b, std::string& error);

// "P1,P2,..." split into names; false with one line naming --phases and the
// reason for an empty list or an empty name.
bool split_phases(const std::string& text, std::vector<std::string>& names, std::string& error);

// The line of a database that could not be loaded; a refused phase with how
// to leave it out (--phases).
std::string load_failure_message(const calphad::LoadError& error);

}  // namespace alloy::diagram
