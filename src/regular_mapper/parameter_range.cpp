#include "regular_mapper/parameter_range.hpp"

#include <cmath>

namespace alloy::regular_mapper {

int first_parameter_out_of_range(const ModelParameters& params) {
  ModelParameters copy = params;
  const auto slots = parameter_slots(copy);
  for (int i = 0; i < PARAMETER_COUNT; ++i) {
    if (!(std::fabs(*slots[i]) <= MAX_PARAMETER)) return i;
  }
  return -1;
}

}  // namespace alloy::regular_mapper
