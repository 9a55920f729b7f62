// Text made from a mapped phase diagram of the regular-solution model: the
// table and the summary, and the pieces the other reports share with them.
// Pure functions; writing is the caller's business.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/format.hpp"
#include "diagram_records/phase_diagram.hpp"
#include "diagram_records/temperature_range.hpp"
#include "model/regular_solution.hpp"

namespace alloy::report {


inline constexpr const char* TABLE_HEADER = "Temp.(K)\tRegion\tX(B) left\tX(B) right\n";

// The regions from X = 0 to X = 1, each named by name(region):
// "beta | beta+alpha | alpha".
template <class Region, class Name>
std::string assemblage_text(const std::vector<Region>& regions, Name name) {
  std::string out;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (i > 0) {
      out += " | ";
      out += name(regions[i - 1]);
      out += '+';
      out += name(regions[i]);
      out += " | ";
    }
    out += name(regions[i]);
  }
  return out;
}

// The same, for the regular-solution model's alpha and beta.
inline std::string assemblage_text(const std::vector<std::size_t>& regions) {
  return assemblage_text(regions, [](std::size_t p) { return phase_name(p); });
}

// "0.100000, 0.500000": compositions with six decimals, appended to out.
void append_compositions(std::string& out, const std::vector<double>& xs);

// One section of a summary, appended to out: "TITLE:" and a line
// "  T K  ..." for each event that wanted(kind) keeps, its text after the
// temperature written by line(out, event); "TITLE: none" when it keeps none.
template <class Event, class Wanted, class Line>
void append_event_section(std::string& out, const char* title, const std::vector<Event>& events,
                          Wanted wanted, Line line) {
  std::string body;
  for (const Event& e : events) {
    if (!wanted(e.kind)) continue;
    body += "  ";
    append_fixed(body, e.temperature, 2);
    body += " K  ";
    line(body, e);
    body += '\n';
  }
  out += title;
  out += body.empty() ? ": none\n" : ":\n" + body;
}

// Where a table goes as it is formatted: given each chunk of about
// TABLE_CHUNK bytes in turn, so that no table is ever held whole; returns
// false to stop (the chunk could not be written).
using TableSink = std::function<bool(std::string_view)>;
inline constexpr std::size_t TABLE_CHUNK = 1 << 16;

// Hands out's content to sink when it has grown to a chunk (or, with
// `last`, whatever it holds) and empties it.  False when the sink refused.
bool pass_on(std::string& out, const TableSink& sink, bool last = false);

// What a table's writer gives its sink, as one text.
std::string whole_table(const std::function<bool(const TableSink&)>& write);

// The table of a phase diagram of either mapper, its phases named by
// name(phase): TABLE_HEADER, then for each temperature one row per two-phase
// field ("%.2f\tLEFT+RIGHT\t%.6f\t%.6f"), or a single row "T\tPHASE\t\t" when
// one phase is stable across the whole range of compositions; given to the
// sink chunk by chunk.
template <class Diagram, class Name>
bool write_phase_table(const Diagram& diagram, Name name, const TableSink& sink) {
  std::string out = TABLE_HEADER;
  out.reserve(TABLE_CHUNK + 256);
  for (const auto& row : diagram.rows) {
    if (!pass_on(out, sink)) return false;
    if (row.fields.empty()) {
      append_fixed(out, row.temperature, 2);
      out += '\t';
      out += name(row.single_phase);
      out += "\t\t\n";
      continue;
    }
    for (const auto& field : row.fields) {
      append_fixed(out, row.temperature, 2);
      out += '\t';
      out += name(field.left_phase);
      out += '+';
      out += name(field.right_phase);
      out += '\t';
      append_fixed(out, field.left.x, 6);
      out += '\t';
      append_fixed(out, field.right.x, 6);
      out += '\n';
    }
  }
  return pass_on(out, sink, true);
}

// The regular-solution model's table (phases alpha and beta): write_table
// gives it to the sink chunk by chunk; format_table returns it whole.
bool write_table(const PhaseDiagram& diagram, const TableSink& sink);
std::string format_table(const PhaseDiagram& diagram);

// The range line of a summary, appended to out: "N temperatures, FROM K to
// TO K in steps of STEP K, table in PATH" and a newline.
void append_range_line(std::string& out, const TemperatureRange& range, const std::string& table_path);

// The summary: the range, then the critical points, the three-phase
// equilibria and the other changes of the assemblage, each with its
// temperature (two decimals) and compositions (six decimals).
std::string format_summary(const PhaseDiagram& diagram, const TemperatureRange& range,
                           const std::string& table_path);

// One line naming the parameter with index `index` (in the order of
// PARAMETER_NAMES) and its value, which is beyond what is mapped.
std::string parameter_range_message(int index, double value);

}  // namespace alloy::report
