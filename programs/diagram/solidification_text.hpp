// Text made from the equilibria of one alloy of a database system: the
// property diagram's table and summary (--step-at) and the Scheil-Gulliver
// path's (--scheil), and their pictures' gnuplot scripts.  Pure functions;
// writing is the caller's business.
#pragma once

#include <string>

#include "database_text.hpp"
#include "diagram_records/temperature_range.hpp"
#include "binary_model/binary_model.hpp"
#include "picture_format.hpp"
#include "solidification/property_diagram.hpp"
#include "solidification/scheil.hpp"

namespace alloy::diagram {

inline constexpr const char* STEP_TABLE_FILE = "Step.txt";
inline constexpr const char* SCHEIL_TABLE_FILE = "Scheil.txt";

// "Temp.(K)\tf(P1)\tf(P2)...\tX(P1)\tX(P2)...", then one row per temperature
// ("%.2f", the amounts and compositions "%.6f"; the composition of a phase
// that is absent empty).
std::string format_step_table(const BinaryModel& model,
                              const solidification::PropertyDiagram& step);

// The system, the alloy and the range, then each change of the phases
// present with its temperature ("456.14 K  eutectic: FCC_A1+BCT_A5 below,
// FCC_A1+LIQUID above").
std::string format_step_summary(const BinaryModel& model,
                                const solidification::PropertyDiagram& step,
                                const TemperatureRange& range, const SystemNames& names,
                                const std::string& table_path);

// "Temp.(K)\tf(solid)\tX(B) liquid\tSolid\tX(B) solid", one row per step
// from the liquidus down (the solid's columns empty before any forms).
std::string format_scheil_table(const BinaryModel& model, const solidification::ScheilPath& path);

// The system and the alloy, the liquidus, and the end: the temperature, the
// kind of the three-phase equilibrium, the part of the alloy that solidifies
// there at once and the liquid's composition.
std::string format_scheil_summary(const BinaryModel& model, const solidification::ScheilPath& path,
                                  double step, const SystemNames& names, const std::string& table_path);

// The property diagram's picture: each phase's amount against temperature,
// the changes marked with their temperatures.
std::string step_picture_script(const BinaryModel& model,
                                const solidification::PropertyDiagram& step, const SystemNames& names,
                                const std::string& tdb_path, tools::PictureFormat format);

// The Scheil path's picture: temperature against the fraction of solid,
// beside the equilibrium solidification of the same alloy (equilibrium's
// rows on the path's temperatures, if given), the end marked.
std::string scheil_picture_script(const BinaryModel& model, const solidification::ScheilPath& path,
                                  const solidification::PropertyDiagram* equilibrium,
                                  const SystemNames& names, const std::string& tdb_path,
                                  tools::PictureFormat format);

// "X(SN) = 0.3": the alloy as typed.
std::string alloy_text(const SystemNames& names, double x);

}  // namespace alloy::diagram
