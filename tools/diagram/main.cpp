// binary-alloy-diagram: maps the complete phase diagram of the two
// regular-solution phases over a range of temperatures, writes the table of
// two-phase fields and prints a summary of the critical points and
// three-phase equilibria.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "console/parameter_file.hpp"
#include "diagram_text.hpp"
#include "gnuplot_runner.hpp"
#include "model/model.hpp"
#include "phase_map.hpp"

namespace {

constexpr const char* PROGRAM = "binary-alloy-diagram";

int fail(const std::string& message) {
  std::cerr << PROGRAM << ": " << message << '\n';
  return 1;
}

bool write_file(const std::string& path, const std::string& text, std::string& error) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    error = path + ": cannot open: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = path + ": cannot write: " + std::strerror(written ? errno : write_errno);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace alloy;
  using namespace alloy::diagram;

  CLI::App app{
      "Maps the complete phase diagram of the binary A-B alloy with two regular-solution\n"
      "phases, alpha and beta: at every temperature the lower convex hull of both Gibbs\n"
      "energies, with every two-phase field (alpha+beta and the miscibility gaps\n"
      "alpha+alpha and beta+beta).  Writes the table of fields and prints the critical\n"
      "points and three-phase equilibria.",
      PROGRAM};
  std::string params_path;
  std::string out_path = "PhaseDiagram.txt";
  std::string svg_path;
  double from = 800.0;
  double to = 1500.0;
  double step = 0.1;
  CLI::Option* params_option =
      app.add_option("--params", params_path,
                     "the ten model parameters in the Input_Values.txt layout (default: the "
                     "built-in sample set)")
          ->type_name("FILE");
  app.add_option("--from", from, "lowest temperature")->type_name("K")->capture_default_str();
  app.add_option("--to", to, "highest temperature")->type_name("K")->capture_default_str();
  app.add_option("--step", step, "temperature step; the temperatures are from + i*step")
      ->type_name("K")
      ->capture_default_str();
  app.add_option("--out", out_path, "the table of two-phase fields")
      ->type_name("FILE")
      ->capture_default_str();
  CLI::Option* svg_option =
      app.add_option("--svg", svg_path, "also draw the diagram with gnuplot as an SVG picture")
          ->type_name("FILE");

  app.footer(
      "The table has a header and, for each temperature, one row per two-phase field from\n"
      "left to right (T, region such as beta+alpha or alpha+alpha, X(B) left, X(B) right),\n"
      "or one row with the stable phase and empty compositions.  The summary of critical\n"
      "points and three-phase equilibria goes to standard output; errors go to standard\n"
      "error as one line, with exit status 2 for bad options and 1 otherwise.");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    std::replace(message.begin(), message.end(), '\n', ' ');
    std::cerr << PROGRAM << ": " << message << " (see --help)\n";
    return 2;
  }

  ModelParameters params = sample_parameters();
  if (params_option->count() > 0) {
    std::string error;
    if (!read_parameter_file(params_path, params, error)) return fail(error);
    if (!check_parameters(params, error)) return fail(params_path + ": " + error);
  }
  TemperatureRange range;
  {
    std::string error;
    if (!make_temperature_range(from, to, step, range, error)) return fail(error);
  }

  const unsigned threads =
      range.count >= 50000 ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
  const PhaseDiagram diagram = map_phase_diagram(params, range, threads);

  std::string error;
  if (!write_file(out_path, format_table(diagram), error)) return fail(error);
  std::cout << format_summary(diagram, range, out_path);
  if (svg_option->count() > 0) {
    if (!run_gnuplot(gnuplot_script(diagram, range), svg_path, error)) {
      return fail("--svg: " + error);
    }
    std::cout << "Picture in " << svg_path << '\n';
  }
  std::cout.flush();
  if (!std::cout) return fail("standard output: cannot write");
  return 0;
}
