// The page's system read from a thermodynamic database: the TDB text the user
// picked, the two elements and the phases typed beside it, and what the page
// asks of the system (its diagram, the state at one temperature, the lever
// rule), all by the reader, model and mapper binary-alloy-diagram --tdb uses.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "general_mapper/calphad_model.hpp"
#include "diagram_records/lever_rule.hpp"
#include "general_mapper/hull_map.hpp"

namespace alloy::web {

// Reads the TDB text as if the file were called file_name (errors read
// "FILE:LINE: reason"), selects the system of elements a and b with the
// phases named in `phases` ("P1, P2, ..."; empty: every phase of the system)
// and checks that it can be mapped.  On failure false with one line and
// `out` unchanged.
bool load_database(const std::string& file_name, const std::string& text, const std::string& a,
                   const std::string& b, const std::string& phases,
                   std::unique_ptr<general_mapper::CalphadModel>& out, std::string& error);

// The maps of the system held, each temperature mapped once and kept: the
// page asks for the same temperatures again and again (the state at T and
// the lever rule, a coarse diagram and then the whole one, the table).  A
// map depends on its temperature alone, so a map kept is the map made again,
// to the last bit.  At most MAX_KEPT maps are kept (then all are dropped).
class MapCache {
 public:
  static constexpr std::size_t MAX_KEPT = 20000;
  explicit MapCache(const BinaryModel& model) : model_(model) {}
  const TemperatureMap& at(double t);
  // Maps the temperatures of the range from index `begin` to `end`.
  void map_rows(const TemperatureRange& range, std::size_t begin, std::size_t end);
  // The diagram of the range's temperatures at every stride-th index and
  // the last (stride 1: map_phase_diagram's, to the last bit).
  PhaseDiagram diagram(const TemperatureRange& range, std::size_t stride);

 private:
  const BinaryModel& model_;
  std::unordered_map<double, TemperatureMap> maps_;
};

// The phases at overall composition x by the lever rule (lever_rule of
// diagram_records), with the name of the region or field holding x: "alpha",
// "beta+alpha", "LIQUID+FCC_A1".  For any model, the regular solution's
// included.
struct NamedLever {
  std::string field;
  std::vector<PhaseAmount> parts;
};
NamedLever named_lever_rule(const BinaryModel& model, const TemperatureMap& map, double x);

// The diagram's rows as numbers: per temperature T, n fields, the single
// phase's number, then n times left phase, right phase, X left, X right.
std::vector<double> pack_database_rows(const PhaseDiagram& d);

}  // namespace alloy::web
