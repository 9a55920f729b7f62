// Internal to the mapper: the changes of the assemblage between two mapped
// temperatures, located by bisection and named.
#pragma once

#include <string>
#include <vector>

#include "general_mapper/hull_map.hpp"

namespace alloy::general_mapper::detail {

// A map's error with its temperature.
std::string with_temperature(const TemperatureMap& map);

// Every change of the assemblage between two neighbouring temperatures, in
// order, located by the records' event search and named; false with the
// error of the first temperature that cannot be mapped.
bool locate_events(const BinaryModel& model, const TemperatureMap& lower,
                   const TemperatureMap& upper, std::vector<Event>& events, std::string& error);

}  // namespace alloy::general_mapper::detail
