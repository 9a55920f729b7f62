// How a printed figure names a binary system and its phases: elements in
// chemical capitalisation (Cu, not CU), the system with an en dash (Cu–Sn),
// a two-phase field by its phases in composition order (the left phase
// first), names of the user's choice in place of the database's, and the
// weight fraction that the composition axis shows in weight percent.
// Shared by the diagram program and the page; no input or output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace alloy {

// "CU" -> "Cu", "sn" -> "Sn", "VA" -> "Va": the first letter upper case and
// the rest lower; anything but ASCII letters is kept as it is.
std::string element_symbol(std::string_view written);

// "Cu–Sn" (U+2013 between the two symbols).
std::string system_name(std::string_view a, std::string_view b);

// The name of a two-phase field from its phases left to right in
// composition: "FCC_A1 + LIQ"; a miscibility gap as "FCC_A1' + FCC_A1''".
std::string two_phase_field_name(const std::string& left, const std::string& right);

// A name shown in place of a phase's own: FCC_A1=α.
struct PhaseLabel {
  std::string phase;
  std::string label;
};

// "FCC_A1=α,BCC_A2=β" split into its pairs (blanks around the names are
// dropped; the label may hold any UTF-8 but no comma).  False with a reason
// for an empty phase, an empty label, a pair without '=' or a phase named
// twice.
bool parse_phase_labels(std::string_view text, std::vector<PhaseLabel>& labels, std::string& error);

// Each phase's shown name: its label when one is given (the phase matched
// without regard to case), its own name otherwise.  False with a reason
// naming a labelled phase that is not among `phases`.
bool apply_phase_labels(const std::vector<PhaseLabel>& labels, const std::vector<std::string>& phases,
                        std::vector<std::string>& shown, std::string& error);

// The weight fraction of B at mole fraction x, for atomic masses mass_a and
// mass_b (both above 0): x·mB / (x·mB + (1 − x)·mA).
double weight_fraction(double x, double mass_a, double mass_b);

}  // namespace alloy
