#include "diagram_records/temperature_map.hpp"

namespace alloy {

std::vector<std::size_t> assemblage(const TemperatureMap& map) {
  if (map.fields.empty()) return {map.single_phase};
  std::vector<std::size_t> regions{map.fields.front().left_phase};
  for (const Field& f : map.fields) regions.push_back(f.right_phase);
  return regions;
}

std::pair<Composition, Composition> region_ends(const TemperatureMap& map, std::size_t i) {
  const Composition a = i == 0 ? composition_from_fractions(0.0, 1.0) : map.fields[i - 1].right;
  const Composition b = i == map.fields.size() ? composition_from_fractions(1.0, 0.0) : map.fields[i].left;
  return {a, b};
}

bool ordered_at(const TemperatureMap& map, std::size_t phase, double x) {
  for (const TemperatureMap::Ordered& o : map.ordered) {
    if (o.phase == phase && x >= o.left && x <= o.right) return true;
  }
  return false;
}

bool order_disorder_field(const TemperatureMap& map, std::size_t i) {
  const Field& f = map.fields[i];
  return f.left_phase == f.right_phase &&
         ordered_at(map, f.left_phase, f.left.x) != ordered_at(map, f.right_phase, f.right.x);
}

std::vector<double> second_order_points(const TemperatureMap& map, std::size_t phase) {
  const std::vector<std::size_t> regions = assemblage(map);
  std::vector<double> points;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    if (regions[i] != phase) continue;
    const auto [a, b] = region_ends(map, i);
    for (const TemperatureMap::Ordered& o : map.ordered) {
      if (o.phase != phase) continue;
      if (o.left > a.x && o.left < b.x) points.push_back(o.left);
      if (o.right > a.x && o.right < b.x) points.push_back(o.right);
    }
  }
  return points;
}

}  // namespace alloy
