// binary-alloy-diagram: maps the complete phase diagram of the two
// regular-solution phases, or of a binary system read from a thermodynamic
// database, over a range of temperatures, writes the table of two-phase
// fields and prints a summary of the critical points and three-phase
// equilibria.
#include <malloc.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "database_run.hpp"
#include "regular_mapper/parameter_range.hpp"
#include "regular_mapper/phase_diagram.hpp"
#include "model/parameter_file.hpp"
#include "report/diagram_text.hpp"
#include "gnuplot.hpp"
#include "model/model.hpp"
#include "options.hpp"
#include "report/picture_data.hpp"
#include "picture_options.hpp"
#include "platform/file_names.hpp"
#include "platform/standard_streams.hpp"
#include "program_output.hpp"
#include "platform/replacement_file.hpp"
#include "version.hpp"

namespace {

constexpr const char* PROGRAM = "binary-alloy-diagram";

int fail(const std::string& message) {
  alloy::tools::report(std::cerr, PROGRAM, message);
  return 1;
}

// The command line: every option's value and whether it was given.
struct CommandLine {
  std::string params_path;
  std::string out_path = "PhaseDiagram.txt";
  alloy::diagram::PictureOptions pictures;
  double from = 800.0;
  double to = 1500.0;
  double step = 0.1;
  std::string tdb_path;
  std::string components;
  std::string phase_list;
  std::string liquid_name;
  double gx_at = 0.0;
  double step_at = 0.0;
  double scheil_at = 0.0;
  CLI::Option* params = nullptr;
  CLI::Option* out = nullptr;
  CLI::Option* tdb = nullptr;
  CLI::Option* phases = nullptr;
  CLI::Option* liquid = nullptr;
  CLI::Option* gx = nullptr;
  CLI::Option* step_at_option = nullptr;
  CLI::Option* scheil_option = nullptr;
};

// The program's description, options and footer, their values to `line`.
void define_options(CLI::App& app, CommandLine& line) {
  using alloy::diagram::add_picture_options;
  app.set_version_flag("--version", std::string(PROGRAM) + " " + alloy::VERSION, "print the version and exit");
  line.params = app.add_option("--params", line.params_path,
                               "the ten model parameters in the Input_Values.txt layout (default: the "
                               "built-in sample set)")
                    ->type_name("FILE");
  CLI::Option* from_option =
      app.add_option("--from", line.from, "lowest temperature")->type_name("K")->capture_default_str();
  CLI::Option* to_option = app.add_option("--to", line.to, "highest temperature")->type_name("K")->capture_default_str();
  CLI::Option* step_option =
      app.add_option("--step", line.step, "temperature step; the temperatures are from + i*step")
          ->type_name("K")
          ->capture_default_str();
  line.out = app.add_option("--out", line.out_path, "the table of two-phase fields")
                 ->type_name("FILE")
                 ->capture_default_str();
  line.pictures.svg =
      app.add_option("--svg", line.pictures.svg_path, "also draw the diagram with gnuplot as an SVG picture")
          ->type_name("FILE");
  add_picture_options(app, line.pictures);
  line.tdb = app.add_option("--tdb", line.tdb_path,
                            "map a binary system read from a thermodynamic database (TDB) instead of the "
                            "regular-solution model")
                 ->type_name("FILE")
                 ->excludes(line.params);
  line.liquid = app.add_option("--liquid", line.liquid_name,
                               "the regular-solution phase that is a liquid, for the names of the invariants "
                               "on the picture (eutectic rather than eutectoid; default: neither, two solids)")
                    ->type_name("alpha|beta")
                    ->check(CLI::IsMember({"alpha", "beta"}))
                    ->excludes(line.tdb);
  CLI::Option* components_option =
      app.add_option("--components", line.components,
                     "with --tdb: the two elements as A,B, written as in the database (any case); "
                     "the mole fraction of B is mapped")
          ->type_name("A,B")
          ->needs(line.tdb);
  line.tdb->needs(components_option);
  line.phases = app.add_option("--phases", line.phase_list,
                               "with --tdb: the phases to take (default: every phase that can hold A or B)")
                    ->type_name("P1,P2,...")
                    ->needs(line.tdb);
  line.gx = app.add_option("--gx-at", line.gx_at,
                           "with --tdb: instead of the diagram, the G-X table at this temperature: "
                           "every phase's G and the common tangents (to --out, default GX.txt)")
                ->type_name("K")
                ->needs(line.tdb)
                ->excludes(from_option)
                ->excludes(to_option)
                ->excludes(step_option);
  line.step_at_option =
      app.add_option("--step-at", line.step_at,
                     "with --tdb: instead of the diagram, the property diagram of the alloy of this "
                     "X(B): every phase's amount and composition from --from to --to (to --out, "
                     "default Step.txt)")
          ->type_name("X")
          ->needs(line.tdb)
          ->excludes(line.gx);
  line.scheil_option =
      app.add_option("--scheil", line.scheil_at,
                     "with --tdb: instead of the diagram, the Scheil-Gulliver solidification of the "
                     "alloy of this X(B), from --to (all liquid) down by --step to --from at the "
                     "lowest (to --out, default Scheil.txt)")
          ->type_name("X")
          ->needs(line.tdb)
          ->excludes(line.gx)
          ->excludes(line.step_at_option);

  app.footer(
      "The table has a header and, for each temperature, one row per two-phase field from\n"
      "left to right (T, region such as beta+alpha or alpha+alpha, X(B) left, X(B) right),\n"
      "or one row with the stable phase and empty compositions.  The summary of critical\n"
      "points and three-phase equilibria goes to standard output; errors go to standard\n"
      "error as one line, with exit status 2 for bad options and 1 otherwise.\n"
      "With --tdb the regions are named by the database's phases (FCC_A1+LIQUID) and the\n"
      "summary names each invariant's kind (eutectic, peritectic, monotectoid, ...).");
}

// Parses the command line; the exit status when that is all the run does
// (--help, --version, an option refused).
std::optional<int> parse(CLI::App& app, int argc, char** argv) {
  using namespace alloy;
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
  return std::nullopt;
}

// The run of a database system that the command line asks for (its kind
// also when --tdb is not given: the default table's name depends on it).
alloy::diagram::DatabaseRun database_run_of(const CommandLine& line) {
  alloy::diagram::DatabaseRun run;
  run.gx = line.gx->count() > 0;
  run.gx_at = line.gx_at;
  run.step_run = line.step_at_option->count() > 0;
  run.step_at = line.step_at;
  run.scheil = line.scheil_option->count() > 0;
  run.scheil_at = line.scheil_at;
  run.tdb_path = line.tdb_path;
  run.components = line.components;
  run.phases = line.phase_list;
  run.phases_given = line.phases->count() > 0;
  run.from = line.from;
  run.to = line.to;
  run.step = line.step;
  run.out_path = line.out_path;
  run.pictures = &line.pictures;
  return run;
}

// The regular-solution model's diagram: the parameters, the temperatures,
// the map, then the table, the summary and the pictures.
int run_regular_solution(const CommandLine& line) {
  using namespace alloy;
  using namespace alloy::diagram;
  using namespace alloy::report;
  using platform::quote_file_name;
  const PictureOptions& pictures = line.pictures;
  if (pictures.weight_percent) {
    tools::report(std::cerr, PROGRAM,
                  "--weight-percent: the regular-solution model has no atomic masses (a database's ELEMENT "
                  "lines give them: --tdb)");
    return 2;
  }
  const bool from_file = line.params->count() > 0;
  ModelParameters params = sample_parameters();
  if (from_file) {
    ParameterFileError error;
    if (!read_parameter_file(line.params_path, params, error)) {
      return fail(quote_file_name(line.params_path) + ": " + parameter_file_reason(error));
    }
    const int out_of_range = regular_mapper::first_parameter_out_of_range(params);
    if (out_of_range >= 0) {
      return fail(quote_file_name(line.params_path) + ": " +
                  parameter_range_message(out_of_range, *parameter_slots(params)[out_of_range]));
    }
  }
  if (line.liquid->count() > 0) params.liquid = line.liquid_name == "alpha" ? Phase::alpha : Phase::beta;
  TemperatureRange range;
  const RangeFault fault = make_temperature_range(line.from, line.to, line.step, range);
  if (fault != RangeFault::none) return fail(temperature_range_message(fault, line.from, line.to, line.step));

  const unsigned threads =
      range.count >= 50000 ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
  const PhaseDiagram diagram = regular_mapper::analytic_phase_diagram(params, range, threads);

  DiagramData data;
  const bool drawn = pictures_asked(pictures);
  if (drawn) {
    data = regular_solution_data(diagram, range);
    data.title = {regular_solution_title(from_file ? line.params_path : ""), range_title(range)};
    if (const std::string refusal = apply_figure_options(pictures, data, 0, 0); !refusal.empty()) return fail(refusal);
  }
  const int status = write_outputs(
      drawn ? &pictures : nullptr, line.out_path, [&](const TableSink& sink) { return write_table(diagram, sink); },
      format_summary(diagram, range, quote_file_name(line.out_path)), diagram_scripts(data, pictures), std::cout,
      std::cerr, PROGRAM);
  return tools::finish_standard_output(PROGRAM, status);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace alloy;
  using namespace alloy::diagram;
  if (!platform::ensure_standard_streams()) return 1;
  tools::ignore_broken_pipes();
  platform::remove_temporaries_on_signals(false);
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
  CommandLine line;
  define_options(app, line);
  if (const std::optional<int> status = parse(app, argc, argv)) return *status;

  DatabaseRun run = database_run_of(line);
  if (line.out->count() == 0) line.out_path = run.out_path = default_table_file(run);
  std::vector<InputFile> inputs;
  if (line.params->count() > 0) inputs.push_back({"--params", line.params_path});
  if (line.tdb->count() > 0) inputs.push_back({"--tdb", line.tdb_path});
  if (const std::string refusal = check_picture_options(line.pictures, line.out_path, inputs); !refusal.empty()) {
    tools::report(std::cerr, PROGRAM, refusal);
    return 2;
  }
  if (line.tdb->count() > 0) return run_database(run, PROGRAM);
  return run_regular_solution(line);
}
