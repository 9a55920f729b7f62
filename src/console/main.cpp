#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/dialogue.hpp"
#include "platform/replacement_file.hpp"
#include "platform/standard_streams.hpp"
#include "version.hpp"

namespace {

constexpr const char* HELP =
    "Usage: binary-alloy [--help | --version]\n"
    "\n"
    "Thermodynamics of a binary A-B alloy with two regular-solution phases, alpha\n"
    "and beta: the molar Gibbs energy of both phases against composition (G-X\n"
    "curves), the alpha/beta common tangent by Newton's method, and the boundary\n"
    "of the two-phase field over a range of temperatures.  The program asks its\n"
    "questions on standard input; every answer is a number, and answers may be\n"
    "typed ahead.\n"
    "\n"
    "First menu, where the ten model parameters come from:\n"
    "  1  the built-in sample set\n"
    "  2  typed at the prompts: L(alpha), L(beta), then each reference energy\n"
    "     G = g0 - g1*T as two numbers 'g0 g1' ('G=1000-10T' is typed 1000 10)\n"
    "  3  the file Input_Values.txt in the working folder: ten numbers,\n"
    "     L(alpha) L(beta), then g0 and the signed T coefficient of G(alpha) of A,\n"
    "     G(alpha) of B, G(beta) of A and G(beta) of B\n"
    "Secondary menu, what to calculate:\n"
    "  1  one temperature: writes G_Curve.txt (G of both phases, X = 0.001 ...\n"
    "     0.999) and Line(SingleT).txt (the common tangent; empty when there is\n"
    "     no solution)\n"
    "  2  a sweep from an initial to a final temperature by an increment: writes\n"
    "     Line(MultiT).txt (X1 and X2 at every solved temperature)\n"
    "\n"
    "A table replaces the one of the same name only when it is complete.\n"
    "Refused answers, warnings (a tangent that is not the stable equilibrium)\n"
    "and errors go to standard error, one line each.\n"
    "\n"
    "Exit status: 0 when the calculation ran to its end, solved or not; 1 when\n"
    "the input ended before it, or a file or the standard output could not be\n"
    "read or written.\n"
    "\n"
    "See also: binary-alloy-plot draws the tables as pictures;\n"
    "binary-alloy-diagram maps the complete stable phase diagram, also from\n"
    "thermodynamic databases.\n";

bool is(const char* argument, const char* option) { return std::strcmp(argument, option) == 0; }

// Writes text on standard output; 0 when all of it got there.
int print_and_exit(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "binary-alloy: cannot write the standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!alloy::platform::ensure_standard_streams()) return 1;
  // --help and --version answer; any other argument is ignored.
  for (int i = 1; i < argc; ++i) {
    if (is(argv[i], "--help")) return print_and_exit(HELP);
    if (is(argv[i], "--version")) {
      static std::string line = std::string("binary-alloy ") + alloy::VERSION + "\n";
      return print_and_exit(line.c_str());
    }
  }
  // An interrupted run, or one whose transcript finds no reader, leaves no
  // half-written table behind.
  alloy::platform::remove_temporaries_on_signals(true);
  alloy::InputReader input(stdin);
  alloy::Console console{input, stdout, stderr};
  return alloy::run_program(console, alloy::process_restart_random());
}
