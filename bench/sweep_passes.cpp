// Prints the number of solver passes a sweep of the sample set makes:
//   sweep_passes FROM TO STEP
// The same temperatures (by repeated addition) and the same restart sequence
// as the program's own sweep, so a timing of the program divided by this
// count is its cost per pass.
#include <cstdio>
#include <cstdlib>

#include "solver/common_tangent.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sweep_passes FROM TO STEP\n");
    return 2;
  }
  const double from = std::atof(argv[1]), to = std::atof(argv[2]), step = std::atof(argv[3]);
  const alloy::ModelParameters p = alloy::sample_parameters();
  alloy::RestartRandom random;
  long long passes = 0, temperatures = 0, solved = 0;
  for (double t = from; t <= to; t = t + step) {
    const alloy::TangentSolution s = alloy::solve_common_tangent(p, t, random);
    passes += s.step_count > alloy::MAX_SOLVER_STEPS ? alloy::MAX_SOLVER_STEPS : s.step_count;
    ++temperatures;
    solved += alloy::is_solved(s);
  }
  std::printf("%lld temperatures, %lld solved, %lld passes\n", temperatures, solved, passes);
  return 0;
}
