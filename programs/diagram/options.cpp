#include "options.hpp"

#include <filesystem>
#include <system_error>

#include "calc/format.hpp"
#include "report/diagram_text.hpp"

namespace alloy::diagram {

std::string temperature_range_message(RangeFault fault, double from, double to, double step) {
  const auto text = format_shortest;
  switch (fault) {
    case RangeFault::none:
      break;
    case RangeFault::from_not_finite:
      return "--from: not a finite number";
    case RangeFault::to_not_finite:
      return "--to: not a finite number";
    case RangeFault::step_not_finite:
      return "--step: not a finite number";
    case RangeFault::from_below_minimum:
      return "--from: " + text(from) + " K is below " + text(MIN_TEMPERATURE) + " K, the lowest temperature mapped";
    case RangeFault::to_above_maximum:
      return "--to: " + text(to) + " K is above " + text(MAX_TEMPERATURE) + " K";
    case RangeFault::to_below_from:
      return "--to: " + text(to) + " K is below --from " + text(from) + " K";
    case RangeFault::step_not_positive:
      return "--step: " + text(step) + " K: the step must be above 0 K";
    case RangeFault::too_many_temperatures:
      return "--step: " + text(step) + " K from " + text(from) + " to " + text(to) +
             " K gives more than " + std::to_string(MAX_TEMPERATURES) + " temperatures";
  }
  return "";
}

bool same_file(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  std::error_code error_a;
  std::error_code error_b;
  const fs::path full_a = fs::weakly_canonical(fs::absolute(a, error_a), error_a);
  const fs::path full_b = fs::weakly_canonical(fs::absolute(b, error_b), error_b);
  return !error_a && !error_b && full_a == full_b;
}

}  // namespace alloy::diagram
