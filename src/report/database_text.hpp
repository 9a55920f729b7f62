// Text made from the diagram of a system read from a database: the table
// file (the same layout as the regular-solution model's), the summary with
// the invariants named by kind and the G-X table of one temperature (the
// pictures are the program's).  Pure functions; writing is the
// caller's business.
#pragma once

#include <string>
#include <vector>

#include "binary_model/binary_model.hpp"
#include "diagram_records/temperature_range.hpp"
#include "general_mapper/hull_map.hpp"
#include "report/diagram_text.hpp"

namespace alloy::report {

// What the texts say the system is: its elements (B is the one whose mole
// fraction is X(B)) and where it comes from, as shown to the user.
struct SystemNames {
  std::string element_a;
  std::string element_b;
  std::string source;  // the database file, quoted for one line
};

// "FCC_A1+LIQUID" with the left phase first; "FCC_A1+FCC_A1" for a gap.
std::string database_region_name(const BinaryModel& model, const Field& field);

// The table: TABLE_HEADER, then for each temperature one row per two-phase
// field ("%.2f\t%s\t%.6f\t%.6f"), or a single row "T\tPHASE\t\t" when one
// phase is stable across the whole range of compositions.  As write_table
// does, write_database_table gives it to the sink chunk by chunk.
bool write_database_table(const BinaryModel& model, const PhaseDiagram& diagram,
                          const TableSink& sink);
std::string format_database_table(const BinaryModel& model,
                                  const PhaseDiagram& diagram);

// The summary: the system and the range, then the critical points, the
// three-phase equilibria with their kind (eutectic, peritectic, ...), the
// congruent points and the other changes of the assemblage, each with its
// temperature (two decimals) and compositions (six decimals); for a system
// with a phase that has an ordered and a disordered state, then its
// order-disorder transitions (PhaseDiagram::order_transitions): a
// second-order line at its top (or at the highest temperature it is seen),
// a first-order one (the phase's own two-phase field) at the highest
// temperature it is seen, each with the lowest temperature it is seen at.
std::string format_database_summary(const BinaryModel& model,
                                    const PhaseDiagram& diagram,
                                    const TemperatureRange& range, const SystemNames& names,
                                    const std::string& table_path);

// The G-X table at one temperature, three tab-separated blocks apart by two
// empty lines (gnuplot's "index 0", "index 1", "index 2"), after one comment
// line starting with "#":
//   "X(B)\tG(P1)\tG(P2)...\tG(hull)", then one row per composition of the
//     console program's grid (0.001 ... 0.999): every solution phase's G and
//     the lowest G of all phases' hull there (J/mol of atoms, 6 decimals);
//   "Compound\tX(B)\tG", one row per compound;
//   "Region\tX(B) left\tX(B) right\tG left\tG right\tMu(A)\tMu(B)", one row
//     per two-phase field (the common tangents), left to right.
// write_gx_table gives it to the sink chunk by chunk; format_gx_table returns
// it whole.
bool write_gx_table(const BinaryModel& model, const PhasesAtTemperature& phases,
                    const TemperatureMap& map, const SystemNames& names, const TableSink& sink);
std::string format_gx_table(const BinaryModel& model,
                            const PhasesAtTemperature& phases,
                            const TemperatureMap& map, const SystemNames& names);

// The lines of the standard output of a G-X run: where the table is and the
// fields at that temperature.
std::string format_gx_summary(const BinaryModel& model, const TemperatureMap& map,
                              const SystemNames& names, const std::string& table_path);

}  // namespace alloy::report
