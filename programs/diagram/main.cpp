// binary-alloy-diagram: maps the complete phase diagram of the two
// regular-solution phases, or of a binary system read from a thermodynamic
// database, over a range of temperatures, writes the table of two-phase
// fields and prints a summary of the critical points and three-phase
// equilibria.
#include <malloc.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string>
#include <thread>

#include "console/parameter_file.hpp"
#include "database_run.hpp"
#include "regular_mapper/phase_map.hpp"
#include "diagram_text.hpp"
#include "gnuplot.hpp"
#include "model/model.hpp"
#include "options.hpp"
#include "picture_data.hpp"
#include "picture_options.hpp"
#include "platform/file_names.hpp"
#include "platform/standard_streams.hpp"
#include "program_output.hpp"
#include "replacement_file.hpp"
#include "version.hpp"

namespace {

constexpr const char* PROGRAM = "binary-alloy-diagram";

int fail(const std::string& message) {
  alloy::tools::report(std::cerr, PROGRAM, message);
  return 1;
}

// An error of read_parameter_file, which starts with the path as given, with
// the path shown on one line whatever it holds.
std::string with_shown_path(const std::string& path, const std::string& error) {
  if (error.compare(0, path.size(), path) != 0) return error;
  return alloy::platform::quote_file_name(path) + error.substr(path.size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace alloy;
  using namespace alloy::diagram;
  using platform::quote_file_name;
  if (!platform::ensure_standard_streams()) return 1;
  tools::ignore_broken_pipes();
  tools::remove_temporaries_on_signals();
  // The mapper's threads allocate and free about a megabyte per temperature
  // of a large system; returning it to the system each time and faulting it
  // back in took three times the mapping itself.
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);

  CLI::App app{
      "Maps the complete phase diagram of the binary A-B alloy with two regular-solution\n"
      "phases, alpha and beta: at every temperature the lower convex hull of both Gibbs\n"
      "energies, with every two-phase field (alpha+beta and the miscibility gaps\n"
      "alpha+alpha and beta+beta).  Writes the table of fields and prints the critical\n"
      "points and three-phase equilibria.  With --tdb, the same for a binary system read\n"
      "from a thermodynamic database: any number of solution phases and compounds.",
      PROGRAM};
  app.set_version_flag("--version", std::string(PROGRAM) + " " + VERSION, "print the version and exit");
  std::string params_path;
  std::string out_path = "PhaseDiagram.txt";
  PictureOptions pictures;
  double from = 800.0;
  double to = 1500.0;
  double step = 0.1;
  CLI::Option* params_option =
      app.add_option("--params", params_path,
                     "the ten model parameters in the Input_Values.txt layout (default: the "
                     "built-in sample set)")
          ->type_name("FILE");
  CLI::Option* from_option =
      app.add_option("--from", from, "lowest temperature")->type_name("K")->capture_default_str();
  CLI::Option* to_option =
      app.add_option("--to", to, "highest temperature")->type_name("K")->capture_default_str();
  CLI::Option* step_option =
      app.add_option("--step", step, "temperature step; the temperatures are from + i*step")
          ->type_name("K")
          ->capture_default_str();
  CLI::Option* out_option = app.add_option("--out", out_path, "the table of two-phase fields")
                                ->type_name("FILE")
                                ->capture_default_str();
  pictures.svg =
      app.add_option("--svg", pictures.svg_path, "also draw the diagram with gnuplot as an SVG picture")
          ->type_name("FILE");
  add_picture_options(app, pictures);
  std::string tdb_path;
  std::string components;
  std::string phase_list;
  double gx_at = 0.0;
  CLI::Option* tdb_option =
      app.add_option("--tdb", tdb_path,
                     "map a binary system read from a thermodynamic database (TDB) instead of the "
                     "regular-solution model")
          ->type_name("FILE")
          ->excludes(params_option);
  std::string liquid_name;
  CLI::Option* liquid_option =
      app.add_option("--liquid", liquid_name,
                     "the regular-solution phase that is a liquid, for the names of the invariants "
                     "on the picture (eutectic rather than eutectoid; default: neither, two solids)")
          ->type_name("alpha|beta")
          ->check(CLI::IsMember({"alpha", "beta"}))
          ->excludes(tdb_option);
  CLI::Option* components_option =
      app.add_option("--components", components,
                     "with --tdb: the two elements as A,B, written as in the database (any case); "
                     "the mole fraction of B is mapped")
          ->type_name("A,B")
          ->needs(tdb_option);
  tdb_option->needs(components_option);
  CLI::Option* phases_option =
      app.add_option("--phases", phase_list,
                     "with --tdb: the phases to take (default: every phase that can hold A or B)")
          ->type_name("P1,P2,...")
          ->needs(tdb_option);
  CLI::Option* gx_option =
      app.add_option("--gx-at", gx_at,
                     "with --tdb: instead of the diagram, the G-X table at this temperature: "
                     "every phase's G and the common tangents (to --out, default GX.txt)")
          ->type_name("K")
          ->needs(tdb_option)
          ->excludes(from_option)
          ->excludes(to_option)
          ->excludes(step_option);
  double step_at = 0.0;
  double scheil_at = 0.0;
  CLI::Option* step_at_option =
      app.add_option("--step-at", step_at,
                     "with --tdb: instead of the diagram, the property diagram of the alloy of this "
                     "X(B): every phase's amount and composition from --from to --to (to --out, "
                     "default Step.txt)")
          ->type_name("X")
          ->needs(tdb_option)
          ->excludes(gx_option);
  CLI::Option* scheil_option =
      app.add_option("--scheil", scheil_at,
                     "with --tdb: instead of the diagram, the Scheil-Gulliver solidification of the "
                     "alloy of this X(B), from --to (all liquid) down by --step to --from at the "
                     "lowest (to --out, default Scheil.txt)")
          ->type_name("X")
          ->needs(tdb_option)
          ->excludes(gx_option)
          ->excludes(step_at_option);

  app.footer(
      "The table has a header and, for each temperature, one row per two-phase field from\n"
      "left to right (T, region such as beta+alpha or alpha+alpha, X(B) left, X(B) right),\n"
      "or one row with the stable phase and empty compositions.  The summary of critical\n"
      "points and three-phase equilibria goes to standard output; errors go to standard\n"
      "error as one line, with exit status 2 for bad options and 1 otherwise.\n"
      "With --tdb the regions are named by the database's phases (FCC_A1+LIQUID) and the\n"
      "summary names each invariant's kind (eutectic, peritectic, monotectoid, ...).");

  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << app.help();
    return tools::finish_standard_output(PROGRAM, 0);
  } catch (const CLI::CallForVersion&) {
    std::cout << PROGRAM << ' ' << VERSION << '\n';
    return tools::finish_standard_output(PROGRAM, 0);
  } catch (const CLI::ParseError& e) {
    std::string message = e.what();
    std::replace(message.begin(), message.end(), '\n', ' ');
    tools::report(std::cerr, PROGRAM, message + " (see --help)");
    return 2;
  }

  const bool gx = gx_option->count() > 0;
  DatabaseRun run;
  run.gx = gx;
  run.gx_at = gx_at;
  run.step_run = step_at_option->count() > 0;
  run.step_at = step_at;
  run.scheil = scheil_option->count() > 0;
  run.scheil_at = scheil_at;
  if (out_option->count() == 0) out_path = default_table_file(run);
  std::vector<InputFile> inputs;
  if (params_option->count() > 0) inputs.push_back({"--params", params_path});
  if (tdb_option->count() > 0) inputs.push_back({"--tdb", tdb_path});
  if (const std::string refusal = check_picture_options(pictures, out_path, inputs); !refusal.empty()) {
    tools::report(std::cerr, PROGRAM, refusal);
    return 2;
  }

  if (tdb_option->count() > 0) {
    run.tdb_path = tdb_path;
    run.components = components;
    run.phases = phase_list;
    run.phases_given = phases_option->count() > 0;
    run.from = from;
    run.to = to;
    run.step = step;
    run.out_path = out_path;
    run.pictures = &pictures;
    return run_database(run, PROGRAM);
  }

  if (pictures.weight_percent) {
    tools::report(std::cerr, PROGRAM,
                  "--weight-percent: the regular-solution model has no atomic masses (a database's ELEMENT "
                  "lines give them: --tdb)");
    return 2;
  }
  ModelParameters params = sample_parameters();
  if (params_option->count() > 0) {
    std::string error;
    if (!read_parameter_file(params_path, params, error)) {
      return fail(with_shown_path(params_path, error));
    }
    const int out_of_range = first_parameter_out_of_range(params);
    if (out_of_range >= 0) {
      return fail(quote_file_name(params_path) + ": " +
                  parameter_range_message(out_of_range, *parameter_slots(params)[out_of_range]));
    }
  }
  if (liquid_option->count() > 0) params.liquid = liquid_name == "alpha" ? Phase::alpha : Phase::beta;
  TemperatureRange range;
  const RangeFault fault = make_temperature_range(from, to, step, range);
  if (fault != RangeFault::none) return fail(temperature_range_message(fault, from, to, step));

  const unsigned threads =
      range.count >= 50000 ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
  const PhaseDiagram diagram = map_phase_diagram(params, range, threads);

  DiagramData data;
  const bool drawn = pictures_asked(pictures);
  if (drawn) {
    data = regular_solution_data(diagram, range, params.liquid);
    data.title = {regular_solution_title(params_option->count() > 0 ? params_path : ""), range_title(range)};
    if (const std::string refusal = apply_figure_options(pictures, data, 0, 0); !refusal.empty()) return fail(refusal);
  }
  const int status = write_outputs(
      drawn ? &pictures : nullptr, out_path, [&](const TableSink& sink) { return write_table(diagram, sink); },
      format_summary(diagram, range, quote_file_name(out_path)), diagram_scripts(data, pictures), std::cout,
      std::cerr, PROGRAM);
  return tools::finish_standard_output(PROGRAM, status);
}
