#include "diagram_records/lever_rule.hpp"

namespace alloy {
namespace {

// The field holding x (ends included), or fields.size(); `region` is then
// the single-phase region holding x (the one left of field `region`, or
// right of the last field).
std::size_t locate(const TemperatureMap& map, double x, std::size_t& region) {
  std::size_t k = 0;
  for (; k < map.fields.size(); ++k) {
    const Field& f = map.fields[k];
    if (x < f.left.x) break;
    if (x <= f.right.x) {
      region = k;
      return k;
    }
  }
  region = k;
  return map.fields.size();
}

}  // namespace

std::size_t field_holding(const TemperatureMap& map, double x) {
  std::size_t region = 0;
  return locate(map, x, region);
}

std::vector<PhaseAmount> lever_rule(const TemperatureMap& map, double x) {
  std::size_t region = 0;
  const std::size_t k = locate(map, x, region);
  if (k < map.fields.size()) {
    const Field& f = map.fields[k];
    const double width = f.right.x - f.left.x;
    return {{f.left_phase, f.left.x, (f.right.x - x) / width},
            {f.right_phase, f.right.x, (x - f.left.x) / width}};
  }
  return {{assemblage(map)[region], x, 1.0}};
}

}  // namespace alloy
