// Times two programs side by side on the same standard input, alternating:
// A, B, A, B, ... so that a change in the machine's load falls on both alike.
// Each run is a fresh process (fork, exec, wait) in its own working folder,
// its output thrown away; the wall time is taken around the whole of it.
//
//   alternate PAIRS INPUT FOLDER_A PROGRAM_A FOLDER_B PROGRAM_B
//
// Prints the median, the smallest and the largest wall time of each, in ms,
// the ratio of the medians A/B, then the median processor time (user and
// system, from wait4) of each and their ratio, on one line:
//   "median_a min_a max_a median_b min_b max_b ratio cpu_a cpu_b cpu_ratio"
// On a machine shared with other work the processor times vary much less
// than the wall times.  Exits 1 when a run fails.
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
  if (argc != 7) {
    std::fprintf(stderr, "usage: alternate PAIRS INPUT FOLDER_A PROGRAM_A FOLDER_B PROGRAM_B\n");
    return 2;
  }
  const int pairs = std::atoi(argv[1]);
  std::vector<double> a, b, cpu_a, cpu_b;
  for (int i = 0; i < pairs; ++i) {
    const Times ta = run_once(argv[2], argv[3], argv[4]);
    const Times tb = run_once(argv[2], argv[5], argv[6]);
    if (ta.wall < 0.0 || tb.wall < 0.0) {
      std::fprintf(stderr, "alternate: a run of %s failed\n", ta.wall < 0.0 ? argv[4] : argv[6]);
      return 1;
    }
    a.push_back(ta.wall);
    b.push_back(tb.wall);
    cpu_a.push_back(ta.cpu);
    cpu_b.push_back(tb.cpu);
  }
  std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f\n", median(a), *std::min_element(a.begin(), a.end()),
              *std::max_element(a.begin(), a.end()), median(b), *std::min_element(b.begin(), b.end()),
              *std::max_element(b.begin(), b.end()), median(a) / median(b), median(cpu_a), median(cpu_b),
              median(cpu_a) / median(cpu_b));
  return 0;
}
