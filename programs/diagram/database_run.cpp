#include "database_run.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>

#include "calphad/binary_system.hpp"
#include "database_picture.hpp"
#include "report/database_text.hpp"
#include "diagram_records/temperature_range.hpp"
#include "report/diagram_text.hpp"
#include "gnuplot.hpp"
#include "general_mapper/calphad_model.hpp"
#include "general_mapper/hull_map.hpp"
#include "options.hpp"
#include "platform/file_names.hpp"
#include "program_output.hpp"
#include "replacement_file.hpp"
#include "report/solidification_text.hpp"
#include "solidification_picture.hpp"
#include "tdb/reader.hpp"
#include "calc/format.hpp"
#include "platform/text_file.hpp"

namespace alloy::diagram {

using namespace report;

namespace {

std::string trimmed(const std::string& s) {
  const auto space = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && space(s[a])) ++a;
  while (b > a && space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(trimmed(text.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

bool split_components(const std::string& text, std::string& a, std::string& b, std::string& error) {
  const std::vector<std::string> parts = split(text);
  if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) {
    error = "--components: " + platform::quote_text(text) +
            ": give the two elements as A,B (X(B) is mapped)";
    return false;
  }
  a = parts[0];
  b = parts[1];
  return true;
}

bool split_phases(const std::string& text, std::vector<std::string>& names, std::string& error) {
  const std::vector<std::string> parts = split(text);
  for (const std::string& p : parts) {
    if (p.empty()) {
      error = "--phases: " + platform::quote_text(text) + ": an empty phase name";
      return false;
    }
  }
  names = parts;
  return true;
}

std::string load_failure_message(const calphad::LoadError& error) {
  if (error.kind == calphad::LoadError::Kind::unsupported_phase) return error.text + "; leave the phase out with --phases";
  return error.text;
}

const char* default_table_file(const DatabaseRun& run) {
  if (run.gx) return GX_TABLE_FILE;
  if (run.step_run) return STEP_TABLE_FILE;
  if (run.scheil) return SCHEIL_TABLE_FILE;
  return DATABASE_TABLE_FILE;
}

namespace {

// A failure to report: its line and the exit status.
struct Failure {
  std::string message;
  int status = 1;
};

// The options' values that need no database: the components, the phases,
// the temperatures and the alloy.  Nothing is read for a range that cannot
// be mapped.
std::optional<Failure> check_options(const DatabaseRun& run, SystemNames& names, std::vector<std::string>& phases,
                                     TemperatureRange& range) {
  std::string error;
  if (!split_components(run.components, names.element_a, names.element_b, error)) return Failure{error, 2};
  if (run.phases_given && !split_phases(run.phases, phases, error)) return Failure{error, 2};
  if (run.gx) {
    if (!std::isfinite(run.gx_at) || !(run.gx_at >= MIN_TEMPERATURE) || run.gx_at > MAX_TEMPERATURE) {
      return Failure{"--gx-at: " + format_shortest(run.gx_at) + " K: give a temperature of at least " +
                     format_shortest(MIN_TEMPERATURE) + " K and at most " + format_shortest(MAX_TEMPERATURE) + " K"};
    }
  } else {
    const RangeFault fault = make_temperature_range(run.from, run.to, run.step, range);
    if (fault != RangeFault::none) return Failure{temperature_range_message(fault, run.from, run.to, run.step)};
  }
  for (const auto& [asked, x, option] : {std::tuple{run.step_run, run.step_at, "--step-at"},
                                         std::tuple{run.scheil, run.scheil_at, "--scheil"}}) {
    if (asked && !(x > 0.0 && x < 1.0)) {
      return Failure{std::string(option) + ": " + format_shortest(x) + ": give X(B) between 0 and 1", 2};
    }
  }
  return std::nullopt;
}

// The system of the database file, checked against the temperatures asked
// for; its warnings reported on the way.  The names get the elements as the
// database writes them.
std::optional<Failure> load_model(const DatabaseRun& run, const std::vector<std::string>& phases,
                                  const TemperatureRange& range, SystemNames& names,
                                  std::unique_ptr<general_mapper::CalphadModel>& model, const char* program) {
  const std::string& shown = names.source;
  std::string text;
  std::string error;
  if (!platform::read_text_file(run.tdb_path, text, error, tdb::Limits::file_bytes)) return Failure{shown + ": " + error};
  calphad::BinarySystem system;
  calphad::LoadError load_error;
  if (!calphad::load_binary_system(text, shown, names.element_a, names.element_b, phases, system, load_error)) {
    return Failure{load_failure_message(load_error)};
  }
  for (const std::string& warning : system.warnings) tools::report(std::cerr, program, "warning: " + warning);
  names.element_a = system.element_a;
  names.element_b = system.element_b;
  model = std::make_unique<general_mapper::CalphadModel>(std::move(system));
  if (!general_mapper::check_model(*model, error, names.element_a, names.element_b)) {
    return Failure{shown + ": " + error + " (--phases)"};
  }
  const double lowest = run.gx ? run.gx_at : range.from;
  const double highest = run.gx ? run.gx_at : range.at(range.count - 1);
  if (!model->covers(lowest, highest, error)) {
    std::string option = "--gx-at";
    if (!run.gx) {
      std::string ignored;
      option = model->covers(lowest, lowest, ignored) ? "--to" : "--from";
    }
    return Failure{shown + ": " + error + " (" + option + ")"};
  }
  return std::nullopt;
}

// What a run writes, and the results it is made from (which the functions
// below refer to: an Outputs stays where it is made).
struct Outputs {
  std::function<bool(const TableSink&)> write_table;
  std::string table;  // a table made whole (a property diagram or a Scheil path is short)
  std::string summary;
  std::function<std::string(tools::PictureFormat)> script_of;

  std::unique_ptr<PhasesAtTemperature> at;
  TemperatureMap map;
  PhaseDiagram diagram;
  DiagramData data;
  solidification::PropertyDiagram step;
  solidification::ScheilPath scheil;
  Outputs() = default;
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
};

// What every kind of run knows.
struct RunContext {
  const DatabaseRun& run;
  const general_mapper::CalphadModel& model;
  const SystemNames& names;
  const TemperatureRange& range;
  std::string out_path;
  bool pictures = false;  // any picture asked for
  unsigned threads = 1;
};

std::optional<Failure> property_diagram_run(const RunContext& c, Outputs& out) {
  out.step = solidification::property_diagram(c.model, c.run.step_at, c.range, c.threads);
  if (!out.step.error.empty()) return Failure{c.names.source + ": " + out.step.error};
  out.table = format_step_table(c.model, out.step);
  out.write_table = [&out](const TableSink& sink) { return sink(out.table); };
  out.summary = format_step_summary(c.model, out.step, c.range, c.names, platform::quote_file_name(c.out_path));
  out.script_of = [&out, &model = c.model, &names = c.names, &path = c.run.tdb_path](tools::PictureFormat format) {
    return step_picture_script(model, out.step, names, path, format);
  };
  return std::nullopt;
}

std::optional<Failure> scheil_run(const RunContext& c, Outputs& out) {
  const TemperatureRange& range = c.range;
  out.scheil = solidification::scheil_path(c.model, c.run.scheil_at, range.at(range.count - 1), range.step, range.from);
  if (!out.scheil.error.empty()) return Failure{c.names.source + ": --scheil: " + out.scheil.error};
  out.table = format_scheil_table(c.model, out.scheil);
  out.write_table = [&out](const TableSink& sink) { return sink(out.table); };
  out.summary = format_scheil_summary(c.model, out.scheil, range.step, c.names, platform::quote_file_name(c.out_path));
  if (c.pictures) {
    // The picture sets the path beside the equilibrium solidification.
    out.step = solidification::property_diagram(c.model, c.run.scheil_at, range, c.threads);
    if (!out.step.error.empty()) return Failure{c.names.source + ": " + out.step.error};
  }
  out.script_of = [&out, &model = c.model, &names = c.names, &path = c.run.tdb_path](tools::PictureFormat format) {
    return scheil_picture_script(model, out.scheil, &out.step, names, path, format);
  };
  return std::nullopt;
}

std::optional<Failure> gx_run(const RunContext& c, Outputs& out, double mass_a, double mass_b) {
  const DatabaseRun& run = c.run;
  out.map = general_mapper::map_temperature(c.model, run.gx_at);
  if (!out.map.error.empty()) return Failure{c.names.source + ": " + out.map.error};
  out.at = c.model.at_temperature(run.gx_at);
  out.write_table = [&out, &model = c.model, &names = c.names](const TableSink& sink) {
    return write_gx_table(model, *out.at, out.map, names, sink);
  };
  out.summary = format_gx_summary(c.model, out.map, c.names, platform::quote_file_name(c.out_path));
  if (!c.pictures) return std::nullopt;
  const PictureOptions& pictures = *run.pictures;
  if (pictures.overlay_given) {
    return Failure{"--overlay: measured points go on a phase diagram, not on a G-X picture", 2};
  }
  for (const PhaseInfo& p : c.model.phases()) out.data.phases.push_back({p.name, p.compound, p.compound_x});
  out.data.title = gx_title(c.names, run.tdb_path, run.gx_at, pictures.celsius);
  out.data.x_label = composition_label(c.names, pictures.weight_percent);
  if (const std::string refusal = apply_figure_options(pictures, out.data, mass_a, mass_b); !refusal.empty()) {
    return Failure{refusal};
  }
  out.script_of = [&out, &model = c.model, &pictures, mass_a, mass_b](tools::PictureFormat format) {
    return gx_picture_script(model, *out.at, out.map, out.data, mass_a, mass_b, format, pictures.page);
  };
  return std::nullopt;
}

std::optional<Failure> phase_diagram_run(const RunContext& c, Outputs& out, double mass_a, double mass_b) {
  out.diagram = general_mapper::map_phase_diagram(c.model, c.range, c.threads);
  if (!out.diagram.error.empty()) return Failure{c.names.source + ": " + out.diagram.error};
  out.write_table = [&out, &model = c.model](const TableSink& sink) {
    return write_database_table(model, out.diagram, sink);
  };
  out.summary = format_database_summary(c.model, out.diagram, c.range, c.names, platform::quote_file_name(c.out_path));
  if (!c.pictures) return std::nullopt;
  const PictureOptions& pictures = *c.run.pictures;
  out.data = database_data(c.model, out.diagram, c.range);
  out.data.title = {database_title(c.names, c.run.tdb_path), range_title(c.range)};
  out.data.x_label = composition_label(c.names, pictures.weight_percent);
  if (const std::string refusal = apply_figure_options(pictures, out.data, mass_a, mass_b); !refusal.empty()) {
    return Failure{refusal};
  }
  out.script_of = diagram_scripts(out.data, pictures);
  return std::nullopt;
}

}  // namespace

int run_database(const DatabaseRun& run, const char* program) {
  const auto fail = [&](const Failure& failure) {
    tools::report(std::cerr, program, failure.message);
    return failure.status;
  };
  SystemNames names;
  std::vector<std::string> phases;
  TemperatureRange range;
  if (const auto failure = check_options(run, names, phases, range)) return fail(*failure);
  names.source = platform::quote_file_name(run.tdb_path);
  std::unique_ptr<general_mapper::CalphadModel> model;
  if (const auto failure = load_model(run, phases, range, names, model, program)) return fail(*failure);
  const double mass_a = model->system().mass_a, mass_b = model->system().mass_b;

  const RunContext context{run,
                           *model,
                           names,
                           range,
                           !run.out_path.empty() ? run.out_path : default_table_file(run),
                           run.pictures != nullptr && pictures_asked(*run.pictures),
                           range.count >= 256 ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u};
  Outputs out;
  std::optional<Failure> failure;
  if (run.step_run) {
    failure = property_diagram_run(context, out);
  } else if (run.scheil) {
    failure = scheil_run(context, out);
  } else if (run.gx) {
    failure = gx_run(context, out, mass_a, mass_b);
  } else {
    failure = phase_diagram_run(context, out, mass_a, mass_b);
  }
  if (failure) return fail(*failure);
  const int status = write_outputs(context.pictures ? run.pictures : nullptr, context.out_path, out.write_table,
                                   out.summary, out.script_of, std::cout, std::cerr, program);
  return tools::finish_standard_output(program, status);
}

}  // namespace alloy::diagram
