// The pictures of a system read from a database: its phase diagram through
// the labelled picture (diagram_picture.hpp), with the database's phase
// names, and its G-X picture at one temperature.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/database_text.hpp"
#include "diagram_records/temperature_range.hpp"
#include "general_mapper/hull_map.hpp"
#include "report/picture_data.hpp"
#include "picture_format.hpp"
#include "picture_page.hpp"

namespace alloy::diagram {

// The composition axis: "x(Sn), mole fraction", or "w(Sn), weight percent".
std::string composition_label(const report::SystemNames& names, bool weight_percent);

// The colour of the i-th curve of a picture ("#1f5fa8"), the same for the
// i-th phase in every picture of a system.
const char* curve_colour(std::size_t i);

// The database's file name without its folder, on one line whatever it
// holds.
std::string database_file_name(const std::string& path);

// "Pb–Sn phase diagram from pb_sn.tdb": the elements and the database's
// file name (without its folder, on one line whatever it holds).
std::string database_title(const report::SystemNames& names, const std::string& tdb_path);

// The G-X picture's usual title: "Gibbs energies of Al–Zr at 900.25 K, from
// al_zr.tdb" (with "(627.10 °C)" after the kelvins under celsius) and
// "relative to the line between the stable pure elements".
std::vector<std::string> gx_title(const report::SystemNames& names, const std::string& tdb_path, double t, bool celsius);

// The G-X picture at temperature t (as typed): every solution phase's
// curve, the stable common tangents with their touching points, the
// compounds as points; energies relative to the straight line between the
// stable pure elements, on which a real system's small differences show.
// `figure` gives the phases' shown names, the title, the axis's label and
// whether it is in weight percent (of atomic masses mass_a and mass_b);
// the legend below the plot gets as many rows as it needs.
std::string gx_picture_script(const BinaryModel& model, const PhasesAtTemperature& phases,
                              const TemperatureMap& map, const report::DiagramData& figure, double mass_a,
                              double mass_b, tools::PictureFormat format, const tools::Page& page);

}  // namespace alloy::diagram
