#include "report/solidification_text.hpp"

#include <cmath>

#include "calc/format.hpp"
#include "report/diagram_text.hpp"

namespace alloy::report {


namespace {

const std::string& phase_of(const BinaryModel& model, std::size_t p) { return model.phases()[p].name; }

std::string phase_set(const BinaryModel& model, const std::vector<std::size_t>& phases) {
  std::string out;
  for (std::size_t p : phases) out += (out.empty() ? "" : "+") + phase_of(model, p);
  return out.empty() ? "nothing" : out;
}

std::string phase_list(const BinaryModel& model) {
  std::string out;
  for (std::size_t p = 0; p < model.phases().size(); ++p) out += (p > 0 ? ", " : "") + phase_of(model, p);
  return out;
}

void append_cell(std::string& out, double v, int decimals) {
  out += '\t';
  if (!std::isnan(v)) append_fixed(out, v, decimals);
}

}  // namespace

std::string alloy_text(const SystemNames& names, double x) {
  return "X(" + names.element_b + ") = " + format_shortest(x);
}

std::string format_step_table(const BinaryModel& model, const solidification::PropertyDiagram& step) {
  const std::size_t n = model.phases().size();
  std::string out = "Temp.(K)";
  for (std::size_t p = 0; p < n; ++p) out += "\tf(" + phase_of(model, p) + ")";
  for (std::size_t p = 0; p < n; ++p) out += "\tX(" + phase_of(model, p) + ")";
  out += '\n';
  for (const solidification::PropertyRow& row : step.rows) {
    append_fixed(out, row.temperature, 2);
    for (double a : row.amount) append_cell(out, a, 6);
    for (std::size_t p = 0; p < n; ++p) append_cell(out, row.amount[p] > 0.0 ? row.composition[p] : NAN, 6);
    out += '\n';
  }
  return out;
}

std::string format_step_summary(const BinaryModel& model, const solidification::PropertyDiagram& step,
                                const TemperatureRange& range, const SystemNames& names,
                                const std::string& table_path) {
  std::string out = "Property diagram of " + names.element_a + "-" + names.element_b + " from " + names.source +
                    " at " + alloy_text(names, step.x) + ", phases " + phase_list(model) + "\n";
  append_range_line(out, range, table_path);
  append_event_section(out, "Changes of the phases present", step.changes, [](EventKind) { return true; },
                       [&](std::string& s, const solidification::PhaseChange& c) {
                         if (c.invariant) s += std::string(event_kind_name(c.kind)) + ": ";
                         s += phase_set(model, c.below) + " below, " + phase_set(model, c.above) + " above";
                       });
  return out;
}

std::string format_scheil_table(const BinaryModel& model, const solidification::ScheilPath& path) {
  std::string out = "Temp.(K)\tf(solid)\tX(B) liquid\tSolid\tX(B) solid\n";
  for (const solidification::ScheilRow& row : path.rows) {
    append_fixed(out, row.temperature, 2);
    append_cell(out, row.solid_fraction, 6);
    append_cell(out, row.liquid_x, 6);
    out += '\t';
    if (!std::isnan(row.solid_x)) out += phase_of(model, row.solid_phase);
    append_cell(out, row.solid_x, 6);
    out += '\n';
  }
  return out;
}

std::string format_scheil_summary(const BinaryModel& model, const solidification::ScheilPath& path,
                                  double step, const SystemNames& names, const std::string& table_path) {
  std::string out = "Scheil-Gulliver solidification of " + names.element_a + "-" + names.element_b + " from " +
                    names.source + " at " + alloy_text(names, path.x) + ", phases " + phase_list(model) + "\n";
  out += "Liquidus: ";
  append_fixed(out, path.liquidus, 2);
  out += " K; steps of " + format_shortest(step) + " K, table in " + table_path + "\n";
  if (!path.ended) {
    out += "Not solidified at ";
    append_fixed(out, path.end_temperature, 2);
    out += " K: a fraction ";
    append_fixed(out, path.end_fraction, 6);
    out += " of the alloy is still liquid, at X(B) = ";
    append_fixed(out, path.end_liquid_x, 6);
    return out + "\n";
  }
  out += "End: ";
  append_fixed(out, path.end_temperature, 2);
  out += " K  ";
  if (path.end_named) out += std::string(event_kind_name(path.end_kind)) + ": ";
  out += "the last ";
  append_fixed(out, path.end_fraction, 6);
  out += " of the alloy solidifies at once as " + phase_set(model, path.end_phases) +
         " from liquid at X(B) = ";
  append_fixed(out, path.end_liquid_x, 6);
  return out + "\n";
}

}  // namespace alloy::report
