// What a labelled phase-diagram picture is drawn from, whatever the model:
// the phases by number and name, at each mapped temperature the two-phase
// fields from left to right, and the events between temperatures with the
// compositions each phase has there.  Built from the mapper's result
// records of either mapper.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "binary_model/binary_model.hpp"
#include "diagram_records/phase_diagram.hpp"
#include "diagram_records/temperature_range.hpp"

namespace alloy::report {

struct DiagramData {
  struct PhaseEntry {
    std::string name;
    bool compound = false;    // a phase of fixed composition, drawn as a line
    double compound_x = 0.0;  // its X(B)
    // A phase with an ordered and a disordered state: the name of the
    // disordered one (its own name is the ordered one's); empty otherwise.
    std::string disordered{};
  };
  struct Field {
    std::size_t left_phase = 0;
    std::size_t right_phase = 0;
    double left = 0.0;  // X(B) of the tie-line's ends, left < right
    double right = 0.0;
    // A phase's own field between its ordered and disordered states:
    // ORDERED_LEFT or ORDERED_RIGHT (which end is ordered); 0 otherwise.
    int order = 0;
  };
  static constexpr int ORDERED_LEFT = 1;
  static constexpr int ORDERED_RIGHT = 2;
  static constexpr int DISORDERED = 3;  // of a single-phase region (Row::disordered)
  // A second-order line (where a phase's ordered state becomes its
  // disordered one without a two-phase field), drawn dashed: its points
  // in order along it.
  struct OrderLine {
    std::vector<double> x;
    std::vector<double> t;
  };
  struct Row {
    double temperature = 0.0;
    std::vector<Field> fields;     // left to right
    std::size_t single_phase = 0;  // the stable phase when there is no field
    // By single-phase region from X = 0 to 1: whether it is a phase with an
    // ordered and a disordered state, disordered across the whole region
    // (named by its disordered state); empty when none is.
    std::vector<char> disordered{};
  };
  enum class EventKind {
    three_phase,  // three phases on one tie-line: drawn across its width
    critical,     // a miscibility gap closes: its point is marked
    congruent,    // a field closes at one composition: its point is marked
    other         // any other change (a phase appears at a pure element ...)
  };
  struct Event {
    EventKind kind = EventKind::other;
    double temperature = 0.0;
    std::string name;  // of a three-phase line's kind ("eutectic"), when the model names it
    // The phases at the event with their compositions, in pairs (phases[k]
    // at compositions[k]): the three phases of a three-phase line from left
    // to right, the phase of a critical point, the phases below and above
    // at a pure element (X = 0 or 1).  The boundaries of the fields next to
    // the event run through these points.
    std::vector<std::size_t> phases;
    std::vector<double> compositions;
  };

  std::vector<PhaseEntry> phases;
  std::vector<Row> rows;       // in order of temperature, evenly stepped
  std::vector<Event> events;   // in order of temperature
  std::vector<OrderLine> order_lines;
  double step = 0.0;           // between the rows, K
  std::vector<std::string> title;  // the title's lines
  std::string x_label;
  // The composition axis in weight percent: every composition above is a
  // weight fraction, and the axis is numbered 0 to 100.
  bool weight_percent = false;
  // Measured points drawn over the diagram, one series per label.
  struct MeasuredPoint {
    double temperature = 0.0;
    double x = 0.0;  // on the composition axis (a weight fraction under weight_percent)
    std::string label;
  };
  std::vector<MeasuredPoint> measured;
};

// The compositions of the diagram as weight fractions (atomic masses in
// g/mol, both above 0), for the axis in weight percent.
void to_weight_fractions(DiagramData& data, double mass_a, double mass_b);


// The regular-solution diagram: phases alpha (0) and beta (1), each
// three-phase line named by its kind as a database's is (the analytic mapper
// names it from the parameter set's liquid: with none, both phases are solids
// and it is a eutectoid, monotectoid or peritectoid).
DiagramData regular_solution_data(const PhaseDiagram& diagram, const TemperatureRange& range);

// The diagram of a database system: the database's phase names, compounds at
// their composition, the invariants named by kind.
DiagramData database_data(const BinaryModel& model, const PhaseDiagram& diagram,
                          const TemperatureRange& range);

// The title's first line for the regular-solution model: "A-B phase
// diagram, regular-solution model, sample parameter set" or "..., parameters
// from FILE" when params_file is not empty (shown on one line whatever it
// holds).
std::string regular_solution_title(const std::string& params_file);

// The title's line of the temperatures mapped: "800 K to 1500 K in steps of
// 0.1 K", each number as typed (the shortest text of the double).
std::string range_title(const TemperatureRange& range);

}  // namespace alloy::report
