#include "diagram_records/temperature_range.hpp"

#include <cmath>
#include <limits>

namespace alloy {

RangeFault make_temperature_range(double from, double to, double step, TemperatureRange& range) {
  if (!std::isfinite(from)) return RangeFault::from_not_finite;
  if (!std::isfinite(to)) return RangeFault::to_not_finite;
  if (!std::isfinite(step)) return RangeFault::step_not_finite;
  if (!(from >= MIN_TEMPERATURE)) return RangeFault::from_below_minimum;
  if (!(to <= MAX_TEMPERATURE)) return RangeFault::to_above_maximum;
  if (!(from <= to)) return RangeFault::to_below_from;
  if (!(step > 0.0)) return RangeFault::step_not_positive;
  const auto limit = static_cast<double>(MAX_TEMPERATURES);
  double last = std::floor((to - from) / step);  // the index of the last temperature
  if (!(last < limit)) return RangeFault::too_many_temperatures;
  // The quotient is rounded: settle the last index on the temperatures
  // themselves, allowing `to` a few units in its last place.
  const double top = to + 8.0 * std::numeric_limits<double>::epsilon() * to;
  auto temperature = [&](double i) { return from + i * step; };
  // (The quotient is off by a unit or two at most; the bound only makes it plain.)
  for (int i = 0; i < 64 && last > 0.0 && temperature(last) > top; ++i) last -= 1.0;
  for (int i = 0; i < 64 && temperature(last + 1.0) <= top && temperature(last + 1.0) > temperature(last); ++i) {
    last += 1.0;
  }
  if (!(last < limit)) return RangeFault::too_many_temperatures;
  range.from = from;
  range.to = to;
  range.step = step;
  range.count = static_cast<std::size_t>(last) + 1;
  return RangeFault::none;
}

}  // namespace alloy
