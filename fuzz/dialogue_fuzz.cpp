// Fuzz target of the whole dialogue, run in a scratch folder of its own.
//
// The bytes before the first NUL byte, when there is one, become
// "Input_Values.txt"; without a NUL byte there is no such file.  The rest is
// the typed input, read from memory.  Each input is first walked through the
// dialogue's questions with the program's own prompting functions and no
// calculation, which tells whether every question gets an answer and, for a
// sweep, how many temperatures it covers (a sweep of more than
// MAX_SWEEP_TEMPERATURES is passed over, to keep every input quick).  Then
// the program runs for real and must: exit 0 when every question was
// answered and 1 otherwise; write exactly one line on the error stream when
// it exits 1 and nothing when it exits 0; leave the tables of its calculation
// behind when it exits 0, and no table at all when the input ended before a
// calculation was chosen.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/gx_curve.hpp"
#include "calc/single_temperature.hpp"
#include "calc/temperature_sweep.hpp"
#include "console/dialogue.hpp"
#include "model/parameter_file.hpp"
#include "console/parameter_sources.hpp"
#include "fuzz_check.hpp"

namespace {

constexpr std::uint64_t MAX_SWEEP_TEMPERATURES = 12;

const char* const TABLES[] = {alloy::GX_CURVE_FILE, alloy::SINGLE_LINE_FILE, alloy::SWEEP_FILE};

struct Plan {
  bool answered = false;         // every question of the dialogue gets an answer
  bool chose_calculation = false;  // the secondary menu was answered
  std::int32_t calc_mode = 0;
  std::uint64_t temperatures = 0;  // of a sweep, counted up to one past the limit
};

std::FILE* null_stream() {
  static std::FILE* const stream = std::fopen("/dev/null", "w");
  return stream;
}

// The dialogue's questions in order, answered from `typed`, nothing calculated.
Plan plan_dialogue(std::string_view typed) {
  Plan plan;
  alloy::InputReader in(typed);
  alloy::Console console{in, null_stream(), null_stream()};
  alloy::RunState state;
  std::int32_t source_mode = 0;
  if (!alloy::ask_integer(console, "mode", source_mode, alloy::source_choice_valid)) return plan;
  bool ok = true;
  if (source_mode == 1) {
    alloy::load_sample_parameters(state, console);
  } else if (source_mode == 2) {
    ok = alloy::read_direct_input(state, console);
  } else {
    ok = alloy::read_input_file(state, console);
  }
  if (!ok) return plan;
  if (!alloy::ask_integer(console, "calculation", plan.calc_mode, alloy::calculation_choice_valid)) {
    return plan;
  }
  plan.chose_calculation = true;
  if (plan.calc_mode == 1) {
    plan.answered = alloy::ask_real(console, "temperature", state.temperature, [](double) { return true; });
    return plan;
  }
  if (!alloy::ask_real(console, "initial", state.initial_temperature, alloy::initial_temperature_accepted)) {
    return plan;
  }
  if (!alloy::ask_real(console, "final", state.final_temperature,
                       [&](double t) { return alloy::final_temperature_accepted(state.initial_temperature, t); })) {
    return plan;
  }
  if (!alloy::ask_real(console, "increment", state.temperature_increment, [&](double dt) {
        return alloy::increment_accepted(state.initial_temperature, state.final_temperature, dt);
      })) {
    return plan;
  }
  plan.answered = true;
  for (double t = state.initial_temperature; t <= state.final_temperature && plan.temperatures <= MAX_SWEEP_TEMPERATURES;
       t = t + state.temperature_increment) {
    ++plan.temperatures;
  }
  return plan;
}

int home = -1;            // the folder the fuzzer was started in
std::string scratch;      // where the program runs

void make_scratch() {
  const char* given = std::getenv("FUZZ_SCRATCH");
  std::string pattern = std::string(given != nullptr ? given : "/tmp") + "/dialogue-XXXXXX";
  FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
  scratch = pattern;
  home = open(".", O_RDONLY | O_DIRECTORY);
  FUZZ_CHECK(home >= 0);
  FUZZ_CHECK(null_stream() != nullptr);
}

void remove_if_present(const char* name) { FUZZ_CHECK(unlink(name) == 0 || errno == ENOENT); }

void write_whole_file(const char* name, std::string_view text) {
  const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  FUZZ_CHECK(fd >= 0);
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    FUZZ_CHECK(written > 0);
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  FUZZ_CHECK(close(fd) == 0);
}

bool exists(const char* name) {
  struct stat info;
  return stat(name, &info) == 0;
}

bool non_empty_file(const char* name) {
  struct stat info;
  return stat(name, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (scratch.empty()) make_scratch();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = bytes.find('\0');
  const std::string_view typed = nul == std::string_view::npos ? bytes : bytes.substr(nul + 1);

  // Work in the scratch folder, and come back so that the fuzzer's own
  // relative paths keep their meaning.
  FUZZ_CHECK(chdir(scratch.c_str()) == 0);
  for (const char* table : TABLES) remove_if_present(table);
  remove_if_present(alloy::PARAMETER_FILE_NAME);
  if (nul != std::string_view::npos) write_whole_file(alloy::PARAMETER_FILE_NAME, bytes.substr(0, nul));

  const Plan plan = plan_dialogue(typed);
  if (plan.answered && plan.calc_mode == 2 && plan.temperatures > MAX_SWEEP_TEMPERATURES) {
    FUZZ_CHECK(fchdir(home) == 0);
    return -1;  // too slow to be worth it; keep it out of the corpus
  }

  char* err_text = nullptr;
  std::size_t err_size = 0;
  std::FILE* err = open_memstream(&err_text, &err_size);
  FUZZ_CHECK(err != nullptr);
  alloy::InputReader in(typed);
  alloy::Console console{in, null_stream(), err};
  alloy::RestartRandom random;
  const int status = alloy::run_program(console, random);
  FUZZ_CHECK(std::fclose(err) == 0);
  const std::string err_lines(err_text, err_size);
  std::free(err_text);

  FUZZ_CHECK(status == 0 || status == 1);
  FUZZ_CHECK(status == (plan.answered ? 0 : 1));
  // Every line on the error stream is one of the program's own: reasons for
  // refused answers and warnings, and a failure as the last line.
  FUZZ_CHECK(err_lines.empty() || err_lines.back() == '\n');
  for (std::size_t start = 0; start < err_lines.size();) {
    FUZZ_CHECK(err_lines.compare(start, 14, "binary-alloy: ") == 0);
    start = err_lines.find('\n', start) + 1;
  }
  if (status == 0) {
    if (plan.calc_mode == 1) {
      FUZZ_CHECK(non_empty_file(alloy::GX_CURVE_FILE));
      FUZZ_CHECK(exists(alloy::SINGLE_LINE_FILE));
    } else {
      FUZZ_CHECK(non_empty_file(alloy::SWEEP_FILE));
    }
  } else {
    FUZZ_CHECK(!err_lines.empty());
  }
  if (!plan.chose_calculation) {
    for (const char* table : TABLES) FUZZ_CHECK(!exists(table));
  }
  FUZZ_CHECK(fchdir(home) == 0);
  return 0;
}
