#include "report/picture_data.hpp"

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
  for (const PhaseInfo& p : model.phases()) data.phases.push_back({p.name, p.compound, p.compound_x});
  data.step = range.step;
  add_rows_and_events(diagram, data);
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
