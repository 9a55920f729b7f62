#include "database_run.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <thread>
#include <tuple>

#include "calphad/binary_system.hpp"
#include "database_picture.hpp"
#include "database_text.hpp"
#include "regular_mapper/temperature_range.hpp"
#include "diagram_text.hpp"
#include "gnuplot.hpp"
#include "general_mapper/calphad_model.hpp"
#include "general_mapper/hull_map.hpp"
#include "options.hpp"
#include "platform/file_names.hpp"
#include "program_output.hpp"
#include "replacement_file.hpp"
#include "solidification_text.hpp"
#include "tdb/reader.hpp"
#include "platform/text_file.hpp"

namespace alloy::diagram {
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

const char* default_table_file(const DatabaseRun& run) {
  if (run.gx) return GX_TABLE_FILE;
  if (run.step_run) return STEP_TABLE_FILE;
  if (run.scheil) return SCHEIL_TABLE_FILE;
  return DATABASE_TABLE_FILE;
}

int run_database(const DatabaseRun& run, const char* program) {
  using platform::quote_file_name;
  auto fail = [&](const std::string& message, int status = 1) {
    tools::report(std::cerr, program, message);
    return status;
  };

  SystemNames names;
  std::string error;
  if (!split_components(run.components, names.element_a, names.element_b, error)) return fail(error, 2);
  std::vector<std::string> phases;
  if (run.phases_given && !split_phases(run.phases, phases, error)) return fail(error, 2);

  // The temperatures first: nothing is read for a range that cannot be mapped.
  TemperatureRange range;
  if (run.gx) {
    if (!std::isfinite(run.gx_at) || !(run.gx_at >= MIN_TEMPERATURE) || run.gx_at > MAX_TEMPERATURE) {
      return fail("--gx-at: " + format_shortest(run.gx_at) + " K: give a temperature of at least " +
                  format_shortest(MIN_TEMPERATURE) + " K and at most " +
                  format_shortest(MAX_TEMPERATURE) + " K");
    }
  } else {
    const RangeFault fault = make_temperature_range(run.from, run.to, run.step, range);
    if (fault != RangeFault::none) return fail(temperature_range_message(fault, run.from, run.to, run.step));
  }
  for (const auto& [asked, x, option] : {std::tuple{run.step_run, run.step_at, "--step-at"},
                                         std::tuple{run.scheil, run.scheil_at, "--scheil"}}) {
    if (asked && !(x > 0.0 && x < 1.0)) {
      return fail(std::string(option) + ": " + format_shortest(x) + ": give X(B) between 0 and 1", 2);
    }
  }

  const std::string shown = quote_file_name(run.tdb_path);
  names.source = shown;
  std::string text;
  if (!platform::read_text_file(run.tdb_path, text, error, tdb::Limits::file_bytes)) return fail(shown + ": " + error);
  calphad::BinarySystem system;
  if (!calphad::load_binary_system(text, shown, names.element_a, names.element_b, phases, system, error)) {
    return fail(error);
  }
  for (const std::string& warning : system.warnings) tools::report(std::cerr, program, "warning: " + warning);
  // The elements as the database writes them.
  names.element_a = system.element_a;
  names.element_b = system.element_b;
  const double mass_a = system.mass_a, mass_b = system.mass_b;
  const hullmap::CalphadModel model(std::move(system));
  if (!hullmap::check_model(model, error, names.element_a, names.element_b)) {
    return fail(shown + ": " + error + " (--phases)");
  }

  const double lowest = run.gx ? run.gx_at : range.from;
  const double highest = run.gx ? run.gx_at : range.at(range.count - 1);
  if (!model.covers(lowest, highest, error)) {
    std::string option = "--gx-at";
    if (!run.gx) {
      std::string ignored;
      option = model.covers(lowest, lowest, ignored) ? "--to" : "--from";
    }
    return fail(shown + ": " + error + " (" + option + ")");
  }

  const std::string out_path = !run.out_path.empty() ? run.out_path : default_table_file(run);
  std::function<bool(const TableSink&)> write_table;
  std::string table;  // a table made whole (a property diagram or a Scheil path is short)
  std::string summary;
  std::function<std::string(tools::PictureFormat)> script_of;
  std::unique_ptr<hullmap::PhasesAtTemperature> at;
  hullmap::TemperatureMap map;
  hullmap::PhaseDiagram diagram;
  DiagramData data;
  const bool pictures = run.pictures != nullptr && pictures_asked(*run.pictures);
  solidification::PropertyDiagram step;
  solidification::ScheilPath scheil;
  const unsigned threads = range.count >= 256 ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
  if (run.step_run) {
    step = solidification::property_diagram(model, run.step_at, range, threads);
    if (!step.error.empty()) return fail(shown + ": " + step.error);
    table = format_step_table(model, step);
    write_table = [&](const TableSink& sink) { return sink(table); };
    summary = format_step_summary(model, step, range, names, quote_file_name(out_path));
    script_of = [&](tools::PictureFormat format) {
      return step_picture_script(model, step, names, run.tdb_path, format);
    };
  } else if (run.scheil) {
    scheil = solidification::scheil_path(model, run.scheil_at, range.at(range.count - 1), range.step, range.from);
    if (!scheil.error.empty()) return fail(shown + ": --scheil: " + scheil.error);
    table = format_scheil_table(model, scheil);
    write_table = [&](const TableSink& sink) { return sink(table); };
    summary = format_scheil_summary(model, scheil, range.step, names, quote_file_name(out_path));
    if (run.pictures != nullptr && pictures_asked(*run.pictures)) {
      step = solidification::property_diagram(model, run.scheil_at, range, threads);
      if (!step.error.empty()) return fail(shown + ": " + step.error);
    }
    script_of = [&](tools::PictureFormat format) {
      return scheil_picture_script(model, scheil, &step, names, run.tdb_path, format);
    };
  } else if (run.gx) {
    map = hullmap::map_temperature(model, run.gx_at);
    if (!map.error.empty()) return fail(shown + ": " + map.error);
    at = model.at_temperature(run.gx_at);
    write_table = [&](const TableSink& sink) { return write_gx_table(model, *at, map, names, sink); };
    summary = format_gx_summary(model, map, names, quote_file_name(out_path));
    if (pictures) {
      if (run.pictures->overlay_given) {
        return fail("--overlay: measured points go on a phase diagram, not on a G-X picture", 2);
      }
      for (const hullmap::PhaseInfo& p : model.phases()) data.phases.push_back({p.name, p.compound, p.compound_x});
      data.title = gx_title(names, run.tdb_path, run.gx_at, run.pictures->celsius);
      data.x_label = composition_label(names, run.pictures->weight_percent);
      if (const std::string refusal = apply_figure_options(*run.pictures, data, mass_a, mass_b); !refusal.empty())
        return fail(refusal);
      script_of = [&](tools::PictureFormat format) {
        return gx_picture_script(model, *at, map, data, mass_a, mass_b, format, run.pictures->page);
      };
    }
  } else {
    diagram = hullmap::map_phase_diagram(model, range, threads);
    if (!diagram.error.empty()) return fail(shown + ": " + diagram.error);
    write_table = [&](const TableSink& sink) { return write_database_table(model, diagram, sink); };
    summary = format_database_summary(model, diagram, range, names, quote_file_name(out_path));
    if (pictures) {
      data = database_data(model, diagram, range);
      data.title = {database_title(names, run.tdb_path), range_title(range)};
      data.x_label = composition_label(names, run.pictures->weight_percent);
      if (const std::string refusal = apply_figure_options(*run.pictures, data, mass_a, mass_b); !refusal.empty())
        return fail(refusal);
      script_of = diagram_scripts(data, *run.pictures);
    }
  }
  const int status = write_outputs(pictures ? run.pictures : nullptr, out_path, write_table, summary, script_of,
                                   std::cout, std::cerr, program);
  return tools::finish_standard_output(program, status);
}

}  // namespace alloy::diagram
