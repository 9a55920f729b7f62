#include "report/diagram_text.hpp"

#include "calc/format.hpp"
#include "regular_mapper/parameter_range.hpp"

namespace alloy::report {


namespace {

void append_phases(std::string& out, const std::vector<std::size_t>& phases) {
  for (std::size_t i = 0; i < phases.size(); ++i) {
    if (i > 0) out += '+';
    out += phase_name(phases[i]);
  }
}

}  // namespace

void append_compositions(std::string& out, const std::vector<double>& xs) {
  for (std::size_t i = 0; i < xs.size(); ++i) {
    out += i == 0 ? "" : ", ";
    append_fixed(out, xs[i], 6);
  }
}

bool pass_on(std::string& out, const TableSink& sink, bool last) {
  if (out.size() < TABLE_CHUNK && !last) return true;
  const bool taken = sink(out);
  out.clear();
  return taken;
}

std::string whole_table(const std::function<bool(const TableSink&)>& write) {
  std::string whole;
  write([&](std::string_view chunk) {
    whole += chunk;
    return true;
  });
  return whole;
}

std::string format_table(const PhaseDiagram& diagram) {
  return whole_table([&](const TableSink& sink) { return write_table(diagram, sink); });
}

bool write_table(const PhaseDiagram& diagram, const TableSink& sink) {
  return write_phase_table(diagram, [](std::size_t phase) { return phase_name(phase); }, sink);
}

void append_range_line(std::string& out, const TemperatureRange& range, const std::string& table_path) {
  out += std::to_string(range.count);
  out += range.count == 1 ? " temperature, " : " temperatures, ";
  append_fixed(out, range.from, 2);
  out += " K to ";
  append_fixed(out, range.at(range.count - 1), 2);
  out += " K in steps of ";
  out += format_shortest(range.step);
  out += " K, table in ";
  out += table_path;
  out += '\n';
}

std::string format_summary(const PhaseDiagram& diagram, const TemperatureRange& range,
                           const std::string& table_path) {
  std::string out = "Phase diagram: ";
  append_range_line(out, range, table_path);

  auto section = [&](const char* title, auto wanted, auto line) {
    append_event_section(out, title, diagram.events, wanted, line);
  };
  section(
      "Critical points (a gap closes)", [](EventKind k) { return k == EventKind::critical; },
      [](std::string& s, const Event& e) {
        s += phase_name(e.phases[0]);
        s += '+';
        s += phase_name(e.phases[0]);
        s += " closes at X(B) = ";
        append_compositions(s, e.compositions);
      });
  section(
      "Three-phase equilibria", [](EventKind k) { return is_three_phase(k); },
      [](std::string& s, const Event& e) {
        append_phases(s, e.phases);
        s += " at X(B) = ";
        append_compositions(s, e.compositions);
      });
  section(
      "Other changes of the assemblage",
      [](EventKind k) { return k != EventKind::critical && !is_three_phase(k); },
      [](std::string& s, const Event& e) {
        switch (e.kind) {
          case EventKind::pure_A:
          case EventKind::pure_B:
            s += e.kind == EventKind::pure_A ? "pure A: " : "pure B: ";
            s += phase_name(e.phases[0]);
            s += " below, ";
            s += phase_name(e.phases[1]);
            s += " above";
            break;
          case EventKind::congruent:
            s += "alpha and beta of equal composition (congruent) at X(B) = ";
            append_compositions(s, e.compositions);
            break;
          default:
            s += assemblage_text(e.below);
            s += " below, ";
            s += assemblage_text(e.above);
            s += " above";
            break;
        }
      });
  return out;
}

std::string parameter_range_message(int index, double value) {
  return std::string(PARAMETER_NAMES[static_cast<std::size_t>(index)]) + ": " +
         format_shortest(value) + " is out of range (magnitudes up to " +
         format_shortest(regular_mapper::MAX_PARAMETER) + " are mapped)";
}

}  // namespace alloy::report
