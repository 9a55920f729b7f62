// Readers for the three tables that binary-alloy writes into its working
// folder.  Each reader takes the whole text of one file and either returns its
// content or says which line is wrong and why; it never guesses.
//
//   G_Curve.txt        "X(B)\tG(alpha)\tG(beta)\t(T=<T>K)", a rule of
//                      hyphens, then 999 rows "X\tG(alpha)\tG(beta)" for
//                      X = 0.001, 0.002, ... 0.999.
//   Line(SingleT).txt  empty when the temperature had no two-phase
//                      equilibrium; otherwise "X(B)\tY", a rule, then 999 rows
//                      "X\tY" on the same grid: the common tangent line.
//   Line(MultiT).txt   "Temp.(K)\tX1\tX2\tIteration", a rule, then one row
//                      "T\tX1\tX2\tn" for each solved temperature of a sweep
//                      (none at all when no temperature was solved).
//
// Every line ends in "\n" (a "\r" before it is tolerated); a last line
// without its line end means the file was cut short.  Empty lines after the
// last row are ignored.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace alloy::plot {

inline constexpr const char* GX_CURVE_FILE = "G_Curve.txt";
inline constexpr const char* TANGENT_LINE_FILE = "Line(SingleT).txt";
inline constexpr const char* SWEEP_FILE = "Line(MultiT).txt";

// Rows of the composition grid shared by G_Curve.txt and Line(SingleT).txt.
inline constexpr int GRID_ROWS = 999;

// What is wrong with a table: the 1-based line number and the reason.
struct TableFault {
  int line = 0;
  std::string reason;
};

// The Gibbs energy of both phases on the composition grid at one temperature.
struct GxCurves {
  double temperature = 0;  // K, as shown (whole kelvin) in the header
  std::vector<double> x;   // GRID_ROWS compositions, 0.001 ... 0.999
  std::vector<double> g_alpha;
  std::vector<double> g_beta;
};

// The common tangent line tabulated on the composition grid.
struct TangentLine {
  std::vector<double> x;  // GRID_ROWS compositions, 0.001 ... 0.999
  std::vector<double> y;  // J/mol
};

// One solved temperature of a sweep.
struct SweepRow {
  double temperature = 0;  // K
  double x1 = 0;           // composition of the alpha boundary
  double x2 = 0;           // composition of the beta boundary
  int iteration = 0;
};

std::variant<GxCurves, TableFault> read_gx_curves(std::string_view text);

// An empty text (the unsolved temperature) gives std::nullopt.
std::variant<std::optional<TangentLine>, TableFault> read_tangent_line(std::string_view text);

// Rows in the order of the file.
std::variant<std::vector<SweepRow>, TableFault> read_sweep(std::string_view text);

}  // namespace alloy::plot
