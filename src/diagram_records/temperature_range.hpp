// The temperatures a diagram is mapped at, and the temperatures the mappers
// are made for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>

namespace alloy {

inline constexpr std::size_t MAX_TEMPERATURES = 10'000'000;

// The temperatures the mappers are made for: up to 1e12 K, far beyond any
// alloy and far inside the range of a double, so that no energy, difference
// or product of two overflows (with the regular solution's parameters up to
// regular_mapper::MAX_PARAMETER).
inline constexpr double MAX_TEMPERATURE = 1e12;
// The lowest temperature mapped, a millikelvin.  Far below it R*T nears the
// smallest doubles and L/(R*T) overflows (at 1e-307 K a certain gap came
// out as one phase); at and above it every composition, however close to a
// pure element, is still a double and the fields come out right.
inline constexpr double MIN_TEMPERATURE = 1e-3;

struct TemperatureRange {
  double from = 800.0;
  double to = std::numeric_limits<double>::infinity();
  double step = 0.1;
  std::size_t count = 0;
  // Temperatures by index, so that there is no drift from repeated addition;
  // none is above `to`, whatever the rounding of from + i*step.
  double at(std::size_t i) const { return std::min(from + static_cast<double>(i) * step, to); }
};

// Why three numbers make no range, in the order they are checked.
enum class RangeFault {
  none,
  from_not_finite,
  to_not_finite,
  step_not_finite,
  from_below_minimum,  // from < MIN_TEMPERATURE
  to_above_maximum,   // to > MAX_TEMPERATURE
  to_below_from,
  step_not_positive,
  too_many_temperatures,  // more than MAX_TEMPERATURES
};

// Checks the three numbers and counts the temperatures from + i*step up to
// `to`; a last temperature that rounding puts a few units in the last place
// above `to` is kept, as `to` itself.  Fills range and returns
// RangeFault::none, or returns the first fault and leaves range unchanged.
RangeFault make_temperature_range(double from, double to, double step, TemperatureRange& range);

}  // namespace alloy
