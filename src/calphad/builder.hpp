// Builds the models of the phases of an A-B system from a database (internal
// to the calphad library).  The work is spread by job:
//   binary_system.cpp    choosing the system's phases, parameters of phases
//                        the file never declares, load_binary_system;
//   refusals.cpp         phase kinds and type definitions: the magnetic
//                        model, or a refusal naming what is not supported;
//   build_phase.cpp      a phase's sublattices: a solution (one sublattice
//                        mixes A and B) or a compound;
//   cef_build.cpp        a phase of several mixing sublattices (the compound
//                        energy formalism, cef.hpp);
//   phase_parameters.cpp which end member or interaction each parameter is;
//   phase_functions.cpp  the functions the parameters need, and the
//                        temperatures where all of them are defined.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calphad/binary_system.hpp"
#include "calphad/constituents.hpp"
#include "calphad/phase_model.hpp"
#include "tdb/database.hpp"

namespace alloy::calphad::detail {

// Whether a phase needs the compound energy formalism: more than one
// sublattice that mixes, vacancies mixing with atoms, atoms fixed on one
// sublattice beside one that mixes, or a species of several atoms.
bool needs_sublattice_model(const Restriction& r);

class Builder {
 public:
  Builder(const tdb::Database& db, const std::string& a, const std::string& b, LoadError& error);

  // The phases to build: those named in `wanted` (all must exist and hold A
  // or B), or when it is empty every phase that can hold A or B.
  bool select(const std::vector<std::string>& wanted, std::vector<const tdb::Phase*>& chosen);
  bool build(const tdb::Phase& phase, PhaseModel& model);
  // After a build refused: whether the phase was refused for lacking the G
  // parameter of an end member it needs.
  bool lacks_gibbs_energy() const { return lacks_gibbs_energy_; }
  // After a build refused: the function a parameter of the phase calls that
  // the file does not define, or empty.
  const std::string& unknown_function() const { return unknown_function_; }
  // Whether a G parameter of the phase (or of its disordered part) names
  // only constituents of the system.
  bool has_gibbs_energy_in_system(const tdb::Phase& phase) const;
  bool check_orphan_parameters();
  // Filled as the phases are built; see BinarySystem::warnings.
  std::vector<std::string> warnings;

 private:
  bool fail(int line, const std::string& reason) {
    error_ = {};
    error_.text = db_.file_name + ":" + std::to_string(line) + ": " + reason;
    error_.file = db_.file_name;
    error_.line = line;
    return false;
  }
  void warn(int line, const std::string& what) {
    warnings.push_back(db_.file_name + ":" + std::to_string(line) + ": " + what);
  }
  // Parameter types that carry no Gibbs energy (mobilities, volumes,
  // physical properties): ignored, with one warning per type.
  bool ignored_type(const tdb::Parameter& p);
  bool lacks_gibbs_energy_ = false;  // set by a refusal for a missing G parameter
  std::string unknown_function_;     // set by a refusal for a function the file does not define
  // A phase whose model is not supported (LoadError::Kind::unsupported_phase).
  bool refuse(const tdb::Phase& phase, const std::string& what) {
    fail(phase.line, "phase " + phase.written + ": " + what + " is not supported");
    error_.kind = LoadError::Kind::unsupported_phase;
    error_.phase = phase.written;
    error_.what = what;
    return false;
  }
  void map_amendments();
  bool check_kind(const tdb::Phase& phase);
  bool amendments(const tdb::Phase& phase, PhaseModel& model);
  bool sublattices(const tdb::Phase& phase, const Restriction& r, PhaseModel& model, int& mixing);
  bool parameters(const tdb::Phase& phase, const Restriction& r, int mixing, PhaseModel& model);
  int add_term(PhaseModel& model, const tdb::Parameter& p);
  bool compile_functions(PhaseModel& model);
  bool check_coverage(const tdb::Phase& phase, PhaseModel& model);
  bool build_sublattice_model(const tdb::Phase& phase, PhaseModel& model);
  // The type definition that gives `phase` a disordered part, or nullptr.
  const tdb::TypeDefinition* disordered_part(const tdb::Phase& phase) const;
  // The disordered part of an order-disorder phase, once the ordered
  // phase's own model is built (cef.hpp, CefDisorderedPart).
  bool build_disordered_part(const tdb::Phase& phase, const tdb::TypeDefinition& t, PhaseModel& model);
  // How one parameter of a phase stands against the phase's CONSTITUENT line.
  enum class ParameterFit { kept, skipped, failed };
  // The number of sublattices must be the phase's, and no constituent named
  // twice on one (both errors).  A constituent the phase does not declare
  // skips the parameter with a warning, as the field's other readers skip
  // it; one that `in_system(sublattice, name)` leaves out of the chosen
  // binary skips it silently.
  ParameterFit fit_parameter(const tdb::Phase& phase, const tdb::Parameter& p,
                             const std::function<bool(std::size_t, const std::string&)>& in_system);
  // The parameters of one phase, in the file's order (none when it has none).
  const std::vector<const tdb::Parameter*>& parameters_of(const std::string& phase) const;

  const tdb::Database& db_;
  std::string a_, b_;
  LoadError& error_;
  Classifier classifier_;
  std::map<std::string, int> function_index_;
  std::set<std::string> declared_phases_;
  std::map<std::string, std::vector<const tdb::Parameter*>> parameters_by_phase_;  // in the file's order
  std::map<std::string, std::vector<const tdb::TypeDefinition*>> amendments_;
  std::set<std::string> ignored_types_;
};

}  // namespace alloy::calphad::detail
