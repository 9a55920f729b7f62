// Text made from the equilibria of one alloy of a database system: the
// property diagram's table and summary and the Scheil-Gulliver path's.
// Pure functions; writing is the caller's business.
#pragma once

#include <string>

#include "binary_model/binary_model.hpp"
#include "diagram_records/temperature_range.hpp"
#include "report/database_text.hpp"
#include "solidification/property_diagram.hpp"
#include "solidification/scheil.hpp"

namespace alloy::report {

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

// "X(SN) = 0.3": the alloy as typed.
std::string alloy_text(const SystemNames& names, double x);

}  // namespace alloy::report
