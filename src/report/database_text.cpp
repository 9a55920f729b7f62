#include "report/database_text.hpp"

#include <algorithm>

#include "calc/format.hpp"
#include "calc/tables.hpp"

namespace alloy::report {


namespace {


const std::string& name_of(const BinaryModel& model, std::size_t phase) {
  return model.phases()[phase].name;
}

void append_phases(std::string& out, const BinaryModel& model, const std::vector<std::size_t>& phases,
                   const char* between) {
  for (std::size_t i = 0; i < phases.size(); ++i) {
    if (i > 0) out += between;
    out += name_of(model, phases[i]);
  }
}

// "FCC_A1 | FCC_A1+LIQUID | LIQUID".
std::string assemblage_names(const BinaryModel& model, const std::vector<std::size_t>& regions) {
  return assemblage_text(regions, [&](std::size_t phase) { return name_of(model, phase); });
}

// The section of the order-disorder transitions, for a system with a phase
// that has an ordered and a disordered state.
void append_order_transitions(std::string& out, const BinaryModel& model, const PhaseDiagram& diagram) {
  const std::vector<PhaseInfo>& info = model.phases();
  if (std::none_of(info.begin(), info.end(), [](const PhaseInfo& p) { return !p.disordered.empty(); })) return;
  std::string body;
  for (const OrderTransition& o : diagram.order_transitions) {
    const PhaseInfo& p = info[o.phase];
    body += "  ";
    append_fixed(body, o.top, 2);
    body += " K  " + p.name + (o.second_order ? " orders without a two-phase field (second order, "
                                               : " orders with a two-phase field (first order, ");
    body += p.disordered + " when disordered): ";
    if (o.second_order) {
      body += o.closes ? "the line's top at X(B) = " : "the line at X(B) = ";
      append_compositions(body, o.compositions);
      if (!o.closes) body += " at the highest temperature it is seen";
    } else {
      body += o.closes ? "the field ends here (ordered at X(B) = " : "ordered at X(B) = ";
      append_compositions(body, {o.compositions[0]});
      body += ", disordered at X(B) = ";
      append_compositions(body, {o.compositions[1]});
      if (o.closes) {
        body += " at ";
        append_fixed(body, o.last_row, 2);
        body += " K)";
      } else {
        body += " at the highest temperature it is seen";
      }
    }
    body += ", from ";
    append_fixed(body, o.from, 2);
    body += " K\n";
  }
  out += "Order-disorder transitions";
  out += body.empty() ? ": none\n" : ":\n" + body;
}

}  // namespace

std::string database_region_name(const BinaryModel& model, const Field& field) {
  return name_of(model, field.left_phase) + "+" + name_of(model, field.right_phase);
}

std::string format_database_table(const BinaryModel& model, const PhaseDiagram& diagram) {
  return whole_table([&](const TableSink& sink) { return write_database_table(model, diagram, sink); });
}

bool write_database_table(const BinaryModel& model, const PhaseDiagram& diagram,
                          const TableSink& sink) {
  return write_phase_table(diagram, [&](std::size_t phase) -> const std::string& { return name_of(model, phase); },
                           sink);
}

std::string format_database_summary(const BinaryModel& model, const PhaseDiagram& diagram,
                                    const TemperatureRange& range, const SystemNames& names,
                                    const std::string& table_path) {
  std::string out = "Phase diagram of " + names.element_a + "-" + names.element_b + " from " +
                    names.source + ", X(B) = X(" + names.element_b + "), phases ";
  for (std::size_t p = 0; p < model.phases().size(); ++p) {
    if (p > 0) out += ", ";
    out += name_of(model, p);
  }
  out += '\n';
  append_range_line(out, range, table_path);

  auto section = [&](const char* title, auto wanted, auto line) {
    append_event_section(out, title, diagram.events, wanted, line);
  };
  section(
      "Critical points (a gap closes)", [](EventKind k) { return k == EventKind::critical; },
      [&](std::string& s, const Event& e) {
        s += name_of(model, e.phases[0]) + "+" + name_of(model, e.phases[0]);
        s += " closes at X(B) = ";
        append_compositions(s, e.compositions);
      });
  section("Three-phase equilibria", is_three_phase, [&](std::string& s, const Event& e) {
    s += event_kind_name(e.kind);
    s += ": ";
    append_phases(s, model, e.phases, "+");
    s += " at X(B) = ";
    append_compositions(s, e.compositions);
  });
  section(
      "Congruent points", [](EventKind k) { return k == EventKind::congruent; },
      [&](std::string& s, const Event& e) {
        if (e.phases[0] == e.phases[1]) {
          // The ordered state of an order-disorder phase and its disordered one.
          s += name_of(model, e.phases[1]) + " and " + model.phases()[e.phases[0]].disordered;
          s += " of equal composition (" + name_of(model, e.phases[1]) + " ordered and disordered) at X(B) = ";
        } else {
          s += name_of(model, e.phases[1]) + " and " + name_of(model, e.phases[0]);
          s += " of equal composition at X(B) = ";
        }
        append_compositions(s, e.compositions);
      });
  section(
      "Other changes of the assemblage",
      [](EventKind k) {
        return k == EventKind::pure_A || k == EventKind::pure_B || k == EventKind::other;
      },
      [&](std::string& s, const Event& e) {
        if (e.kind == EventKind::other) {
          s += assemblage_names(model, e.below) + " below, " + assemblage_names(model, e.above) + " above";
          return;
        }
        s += "pure ";
        s += e.kind == EventKind::pure_A ? names.element_a : names.element_b;
        s += ": " + name_of(model, e.phases[0]) + " below, " + name_of(model, e.phases[1]) + " above";
      });
  append_order_transitions(out, model, diagram);
  return out;
}

std::string format_gx_table(const BinaryModel& model, const PhasesAtTemperature& phases,
                            const TemperatureMap& map, const SystemNames& names) {
  return whole_table([&](const TableSink& sink) { return write_gx_table(model, phases, map, names, sink); });
}

bool write_gx_table(const BinaryModel& model, const PhasesAtTemperature& phases,
                    const TemperatureMap& map, const SystemNames& names, const TableSink& sink) {
  bool taken = true;
  const std::vector<PhaseInfo>& info = model.phases();
  std::string out = "# G-X of " + names.element_a + "-" + names.element_b + " from " + names.source +
                    " at ";
  append_fixed(out, map.temperature, 2);
  out += " K: G in J/mol of atoms, X(B) = X(" + names.element_b + ")\n";
  out += "X(B)";
  for (const PhaseInfo& p : info) {
    if (!p.compound) out += "\tG(" + p.name + ")";
  }
  out += "\tG(hull)\n";
  for_each_grid_composition([&](double x) {
    taken = taken && pass_on(out, sink);
    const Composition c = composition_from_fractions(x, 1.0 - x);
    append_fixed(out, x, 6);
    for (std::size_t p = 0; p < info.size(); ++p) {
      if (info[p].compound) continue;
      out += '\t';
      append_fixed(out, phases.at(p, c.x, c.y).g, 6);
    }
    out += '\t';
    append_fixed(out, general_mapper::hull_gibbs(model, phases, map, c), 6);
    out += '\n';
  });
  out += "\n\nCompound\tX(B)\tG\n";
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (!info[p].compound) continue;
    taken = taken && pass_on(out, sink);
    out += info[p].name + "\t";
    append_fixed(out, info[p].compound_x, 6);
    out += '\t';
    append_fixed(out, phases.compound_gibbs(p), 6);
    out += '\n';
  }
  out += "\n\nRegion\tX(B) left\tX(B) right\tG left\tG right\tMu(A)\tMu(B)\n";
  for (const Field& f : map.fields) {
    out += database_region_name(model, f);
    for (double v : {f.left.x, f.right.x, f.g_left, f.g_right, f.mu_A, f.mu_B}) {
      out += '\t';
      append_fixed(out, v, 6);
    }
    out += '\n';
  }
  return taken && pass_on(out, sink, true);
}

std::string format_gx_summary(const BinaryModel& model, const TemperatureMap& map,
                              const SystemNames& names, const std::string& table_path) {
  std::string out = "G-X of " + names.element_a + "-" + names.element_b + " from " + names.source +
                    " at ";
  append_fixed(out, map.temperature, 2);
  out += " K, X(B) = X(" + names.element_b + "), table in " + table_path + "\n";
  if (map.fields.empty()) {
    out += "One phase at every composition: " + name_of(model, map.single_phase) + "\n";
    return out;
  }
  out += "Common tangents:\n";
  for (const Field& f : map.fields) {
    out += "  " + database_region_name(model, f) + " at X(B) = ";
    append_compositions(out, {f.left.x, f.right.x});
    out += '\n';
  }
  return out;
}

}  // namespace alloy::report
