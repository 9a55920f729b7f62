// The pictures of the equilibria of one alloy of a database system: the
// property diagram's (--step-at) and the Scheil-Gulliver path's (--scheil)
// gnuplot scripts.
#pragma once

#include <string>

#include "binary_model/binary_model.hpp"
#include "picture_format.hpp"
#include "report/database_text.hpp"
#include "solidification/property_diagram.hpp"
#include "solidification/scheil.hpp"

namespace alloy::diagram {

// The property diagram's picture: each phase's amount against temperature,
// the changes marked with their temperatures.
std::string step_picture_script(const BinaryModel& model,
                                const solidification::PropertyDiagram& step, const report::SystemNames& names,
                                const std::string& tdb_path, tools::PictureFormat format);

// The Scheil path's picture: temperature against the fraction of solid,
// beside the equilibrium solidification of the same alloy (equilibrium's
// rows on the path's temperatures, if given), the end marked.
std::string scheil_picture_script(const BinaryModel& model, const solidification::ScheilPath& path,
                                  const solidification::PropertyDiagram* equilibrium,
                                  const report::SystemNames& names, const std::string& tdb_path,
                                  tools::PictureFormat format);

}  // namespace alloy::diagram
