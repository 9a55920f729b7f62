#include "console/parameter_sources.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "model/parameter_file.hpp"
#include "platform/file_names.hpp"

namespace alloy {
namespace {

bool any_number(double) { return true; }

// A reference energy: g0 and then the coefficient, both on one prompt.  The
// coefficient is typed as the screen shows it ("G=1000-10T" as 1000 and 10),
// so it is stored with its sign reversed.  When either number is not a
// number, or too large, both are asked again.
bool ask_reference_energy(Console& console, std::string_view prompt, LinearG& target) {
  const auto read_pair = [&](LinearG& g) {
    double coefficient = 0.0;
    ReadStatus status = console.in.read_real(g.g0);
    if (status == ReadStatus::value) status = console.in.read_real(coefficient);
    g.g1 = -coefficient;
    return status;
  };
  return ask(console, prompt, target, read_pair, [](const LinearG&) { return true; });
}

}  // namespace

void load_sample_parameters(RunState& state, Console& console) {
  print(console,
        "__________________________\n"
        "       SAMPLE MODE\n"
        "~~~~~~~~~~~~~~~~~~~~~~~~~~\n");
  state.parameters = sample_parameters();
  print(console,
        "Given Values are Following...\n"
        "-----------------------------\n"
        "L(alpha) = 900\n"
        "L(beta) = 1500\n"
        "Ref.G(alpha) of Comp.A = 0\n"
        "Ref.G(alpha) of Comp.B = 0\n"
        "Ref.G(beta) of Comp.A = 10000-12.5T\n"
        "Ref.G(beta) of Comp.B = 15000-10T\n\n");
}

bool read_direct_input(RunState& state, Console& console) {
  ModelParameters& p = state.parameters;
  print(console,
        "__________________________\n"
        "MANUAL MODE (DIRECT INPUT)\n"
        "~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
        "You Need to Input Following Thermodynamic Values\n");
  if (!ask_real(console, "Input L(alpha) : ", p.L_alpha, any_number)) return false;
  if (!ask_real(console, "Input L(beta) : ", p.L_beta, any_number)) return false;
  print(console,
        "\nInput 'G' using this format:\n"
        "If 'G=1000-10T', input 1000[tab]10\n"
        "------------------------------------\n");
  if (!ask_reference_energy(console, "Input G(ref.->alpha) of Comp. A : ", p.G_alpha_A)) return false;
  if (!ask_reference_energy(console, "Input G(ref.->alpha) of Comp. B : ", p.G_alpha_B)) return false;
  if (!ask_reference_energy(console, "Input G(ref.->beta) of Comp. A : ", p.G_beta_A)) return false;
  if (!ask_reference_energy(console, "Input G(ref.->beta) of Comp. B : ", p.G_beta_B)) return false;
  print(console, "\n");
  return true;
}

bool read_input_file(RunState& state, Console& console) {
  ParameterFileError error;
  if (read_parameter_file(PARAMETER_FILE_NAME, state.parameters, error)) return true;
  if (error.kind == ParameterFileError::Kind::cannot_open) {
    // Say where the file was looked for: the working folder.
    std::string folder = "the working folder";
    if (char* cwd = getcwd(nullptr, 0)) {
      folder = platform::quote_file_name(cwd);
      std::free(cwd);
    }
    report_error(console, std::string("cannot open ") + PARAMETER_FILE_NAME + " in " + folder + ": " +
                              std::strerror(error.system_error));
    return false;
  }
  report_error(console, std::string(PARAMETER_FILE_NAME) + ": " + parameter_file_reason(error));
  return false;
}

}  // namespace alloy
