// Times programs side by side on the same standard input, in turns: A, B,
// C, A, B, C, ... so that a change in the machine's load falls on all alike.
// Each run is a fresh process (fork, exec, wait) in its own working folder,
// its output thrown away; the wall time is taken around the whole of it.
//
//   alternate ROUNDS INPUT FOLDER_A PROGRAM_A FOLDER_B PROGRAM_B [FOLDER PROGRAM ...]
//
// Prints one line per program, in the order given: the median, the smallest
// and the largest wall time in ms, then the median processor time (user and
// system, from wait4) in ms:  "median min max cpu".  On a machine shared with
// other work the processor times vary much less than the wall times.
// Exits 1 when a run fails.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Times {
  double wall = -1.0;  // ms; negative when the run failed
  double cpu = 0.0;    // ms
};

Times run_once(const char* input, const char* folder, const char* program) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int in = open(input, O_RDONLY);
    const int null = open("/dev/null", O_WRONLY);
    if (in < 0 || null < 0 || chdir(folder) != 0) _exit(127);
    dup2(in, 0);
    dup2(null, 1);
    dup2(null, 2);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
          ms(usage.ru_utime) + ms(usage.ru_stime)};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || argc % 2 == 0) {
    std::fprintf(stderr, "usage: alternate ROUNDS INPUT FOLDER_A PROGRAM_A FOLDER_B PROGRAM_B [FOLDER PROGRAM ...]\n");
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  const std::size_t programs = static_cast<std::size_t>(argc - 3) / 2;
  std::vector<std::vector<double>> wall(programs), cpu(programs);
  for (int i = 0; i < rounds; ++i) {
    for (std::size_t p = 0; p < programs; ++p) {
      const char* folder = argv[3 + 2 * p];
      const char* program = argv[4 + 2 * p];
      const Times t = run_once(argv[2], folder, program);
      if (t.wall < 0.0) {
        std::fprintf(stderr, "alternate: a run of %s failed\n", program);
        return 1;
      }
      wall[p].push_back(t.wall);
      cpu[p].push_back(t.cpu);
    }
  }
  for (std::size_t p = 0; p < programs; ++p) {
    std::printf("%.3f %.3f %.3f %.3f\n", median(wall[p]), *std::min_element(wall[p].begin(), wall[p].end()),
                *std::max_element(wall[p].begin(), wall[p].end()), median(cpu[p]));
  }
  return 0;
}
