#include "report/picture_data.hpp"

#include <cmath>
#include <filesystem>

#include "diagram_records/figure_names.hpp"
#include "report/diagram_text.hpp"
#include "platform/file_names.hpp"

namespace alloy::report {

namespace {

// The rows and the events of a diagram as the picture draws them, the same
// for every model: each event with its phases at their compositions (a pure
// element's at 0 or 1, a congruent point's at its one composition), an event
// that draws nothing left without phases.
void add_rows_and_events(const PhaseDiagram& diagram, DiagramData& data) {
  data.rows.reserve(diagram.rows.size());
  for (const TemperatureMap& row : diagram.rows) {
    DiagramData::Row r;
    r.temperature = row.temperature;
    r.single_phase = row.single_phase;
    for (const Field& f : row.fields) r.fields.push_back({f.left_phase, f.right_phase, f.left.x, f.right.x});
    data.rows.push_back(std::move(r));
  }
  for (const Event& e : diagram.events) {
    DiagramData::Event event;
    event.temperature = e.temperature;
    event.phases = e.phases;
    if (is_three_phase(e.kind)) {
      event.kind = DiagramData::EventKind::three_phase;
      event.name = event_kind_name(e.kind);
      event.compositions = e.compositions;
    } else if (e.kind == EventKind::critical) {
      event.kind = DiagramData::EventKind::critical;
      event.compositions = e.compositions;
    } else if (e.kind == EventKind::pure_A || e.kind == EventKind::pure_B) {
      event.compositions.assign(event.phases.size(), e.kind == EventKind::pure_A ? 0.0 : 1.0);
    } else if (e.kind == EventKind::congruent && !e.compositions.empty()) {
      event.kind = DiagramData::EventKind::congruent;
      event.compositions.assign(event.phases.size(), e.compositions.front());
    } else {
      event.phases.clear();
    }
    data.events.push_back(std::move(event));
  }
}

// A phase's own first-order fields marked with their ordered end, its
// regions where it is disordered throughout, and its
// second-order lines: each row's points on the line, each joined to the
// nearest point of the row below (within a tenth in X), a line ended where
// a row has none near it; the two sides of a line that closes joined
// through its top.
void add_order_disorder(const PhaseDiagram& diagram, DiagramData& data) {
  for (std::size_t r = 0; r < diagram.rows.size(); ++r) {
    const TemperatureMap& row = diagram.rows[r];
    for (std::size_t i = 0; i < row.fields.size(); ++i) {
      if (!order_disorder_field(row, i)) continue;
      const bool left = ordered_at(row, row.fields[i].left_phase, row.fields[i].left.x);
      data.rows[r].fields[i].order = left ? DiagramData::ORDERED_LEFT : DiagramData::ORDERED_RIGHT;
    }
    const std::vector<std::size_t> regions = assemblage(row);
    for (std::size_t i = 0; i < regions.size(); ++i) {
      if (data.phases[regions[i]].disordered.empty()) continue;
      const auto [from, to] = region_ends(row, i);
      bool ordered = false;
      for (const TemperatureMap::Ordered& o : row.ordered) {
        ordered = ordered || (o.phase == regions[i] && o.right >= from.x && o.left <= to.x);
      }
      if (ordered) continue;
      data.rows[r].disordered.resize(regions.size(), 0);
      data.rows[r].disordered[i] = 1;
    }
  }
  for (std::size_t phase = 0; phase < data.phases.size(); ++phase) {
    if (data.phases[phase].disordered.empty()) continue;
    std::vector<DiagramData::OrderLine> open;
    auto close = [&](std::vector<DiagramData::OrderLine>& lines) {
      for (DiagramData::OrderLine& line : lines) {
        if (line.x.size() >= 2) data.order_lines.push_back(std::move(line));
      }
      lines.clear();
    };
    for (const TemperatureMap& row : diagram.rows) {
      std::vector<DiagramData::OrderLine> extended;
      for (double x : second_order_points(row, phase)) {
        std::size_t nearest = open.size();
        for (std::size_t k = 0; k < open.size(); ++k) {
          const double d = std::fabs(open[k].x.back() - x);
          if (d < 0.1 && (nearest == open.size() || d < std::fabs(open[nearest].x.back() - x))) nearest = k;
        }
        DiagramData::OrderLine line;
        if (nearest < open.size()) {
          line = std::move(open[nearest]);
          open.erase(open.begin() + static_cast<std::ptrdiff_t>(nearest));
        }
        line.x.push_back(x);
        line.t.push_back(row.temperature);
        extended.push_back(std::move(line));
      }
      for (const OrderTransition& o : diagram.order_transitions) {
        // The two sides of a closing line, last seen at this row, meet at its top.
        if (o.phase != phase || !o.second_order || !o.closes || o.last_row != row.temperature ||
            extended.size() != 2) {
          continue;
        }
        DiagramData::OrderLine& joined = extended[0];
        joined.x.push_back(o.compositions.front());
        joined.t.push_back(o.top);
        for (std::size_t k = extended[1].x.size(); k-- > 0;) {
          joined.x.push_back(extended[1].x[k]);
          joined.t.push_back(extended[1].t[k]);
        }
        extended.pop_back();
        close(extended);
      }
      close(open);
      open = std::move(extended);
    }
    close(open);
  }
}

}  // namespace

DiagramData regular_solution_data(const PhaseDiagram& diagram, const TemperatureRange& range) {
  DiagramData data;
  data.phases = {{"alpha", false, 0.0}, {"beta", false, 0.0}};
  data.step = range.step;
  data.x_label = "X(B), mole fraction of B";
  add_rows_and_events(diagram, data);
  return data;
}

DiagramData database_data(const BinaryModel& model, const PhaseDiagram& diagram,
                          const TemperatureRange& range) {
  DiagramData data;
  for (const PhaseInfo& p : model.phases()) data.phases.push_back({p.name, p.compound, p.compound_x, p.disordered});
  data.step = range.step;
  add_rows_and_events(diagram, data);
  add_order_disorder(diagram, data);
  return data;
}

void to_weight_fractions(DiagramData& data, double mass_a, double mass_b) {
  const auto w = [&](double& x) { x = weight_fraction(x, mass_a, mass_b); };
  for (DiagramData::PhaseEntry& p : data.phases) w(p.compound_x);
  for (DiagramData::Row& row : data.rows) {
    for (DiagramData::Field& f : row.fields) {
      w(f.left);
      w(f.right);
    }
  }
  for (DiagramData::Event& e : data.events) {
    for (double& x : e.compositions) w(x);
  }
  for (DiagramData::OrderLine& line : data.order_lines) {
    for (double& x : line.x) w(x);
  }
  data.weight_percent = true;
}

std::string regular_solution_title(const std::string& params_file) {
  std::string title = "A-B phase diagram, regular-solution model, ";
  if (params_file.empty()) return title + "sample parameter set";
  const std::string name = std::filesystem::path(params_file).filename().string();
  return title + "parameters from " + platform::quote_file_name(name.empty() ? params_file : name);
}

std::string range_title(const TemperatureRange& range) {
  const double last = range.at(range.count - 1);
  if (range.count == 1) return "at " + format_shortest(range.from) + " K";
  return format_shortest(range.from) + " K to " + format_shortest(last) + " K in steps of " +
         format_shortest(range.step) + " K";
}

}  // namespace alloy::report
