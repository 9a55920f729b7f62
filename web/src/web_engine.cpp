#include "web_engine.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "calc/gx_curve.hpp"
#include "calc/single_temperature.hpp"
#include "console/number_reader.hpp"
#include "console/parameter_file.hpp"
#include "options.hpp"
#include "solver/common_tangent.hpp"

namespace alloy::web {
namespace {

// Runs in the scratch folder (made when missing) and returns to "/" after.
class InScratchFolder {
 public:
  InScratchFolder() {
    if (mkdir(SCRATCH_FOLDER, 0700) != 0 && errno != EEXIST) {
      error_ = std::string(SCRATCH_FOLDER) + ": cannot make: " + std::strerror(errno);
    } else if (chdir(SCRATCH_FOLDER) != 0) {
      error_ = std::string(SCRATCH_FOLDER) + ": cannot enter: " + std::strerror(errno);
    }
  }
  ~InScratchFolder() { (void)chdir("/"); }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;
  const std::string& error() const { return error_; }

 private:
  std::string error_;
};

bool spit(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// A user's file name as a name in the scratch folder.
std::string safe_name(const std::string& name) {
  std::string out = name;
  for (char& c : out) {
    if (c == '/' || c == '\0') c = '_';
  }
  if (out.empty() || out == "." || out == "..") out = "parameter file";
  return out;
}

}  // namespace

FieldNumber read_field_number(std::string_view text) {
  FieldNumber out;
  InputReader reader(text);
  switch (reader.read_real(out.value)) {
    case ReadStatus::value: {
      double next = 0.0;
      if (reader.read_real(next) != ReadStatus::end_of_input) {
        out.error = "not a number: text follows the number";
        return out;
      }
      out.ok = true;
      return out;
    }
    case ReadStatus::not_a_number:
      out.error = "not a number";
      return out;
    case ReadStatus::out_of_range:
      out.error = "too large for a double";
      return out;
    case ReadStatus::end_of_input:
      break;
  }
  out.error = "empty: a number is needed";
  return out;
}

TemperatureRange diagram_range(double from, double to, int count) {
  TemperatureRange range;
  const bool usable = from > 0.0 && to > from && to <= MAX_TEMPERATURE && count > 1;
  range.from = from;
  range.to = to;
  range.step = usable ? (to - from) / (count - 1) : 1.0;
  range.count = usable ? static_cast<std::size_t>(count) : 0;
  return range;
}

bool read_parameter_bytes(const std::string& name, const std::string& text, ModelParameters& p,
                          std::string& error) {
  const InScratchFolder folder;
  if (!folder.error().empty()) {
    error = folder.error();
    return false;
  }
  const std::string file = safe_name(name);
  if (!spit(file, text)) {
    error = file + ": cannot store: " + std::strerror(errno);
    return false;
  }
  ModelParameters read = p;
  const bool ok = read_parameter_file(file, read, error);
  std::remove(file.c_str());
  if (!ok) return false;
  const int beyond = regular_mapper::first_parameter_out_of_range(read);
  if (beyond >= 0) {
    error = file + ": " + diagram::parameter_range_message(beyond, *parameter_slots(read)[beyond]);
    return false;
  }
  p = read;
  return true;
}

NewtonAnswer solve_like_console(const ModelParameters& p, double t) {
  NewtonAnswer out;
  RestartRandom random;
  const TangentSolution s = solve_common_tangent(p, t, random);
  out.solved = is_solved(s);
  if (!out.solved) return out;
  out.x1 = s.x1;
  out.x2 = s.x2;
  out.iteration = s.step_count + 1;
  out.line = compute_equilibrium_line(p, s.x1, t);
  out.check = check_tangent(p, t, s);
  return out;
}

std::vector<double> pack_rows(const PhaseDiagram& d) {
  std::vector<double> out;
  out.reserve(d.rows.size() * 7);
  auto code = [](std::size_t phase) { return static_cast<double>(phase); };
  for (const TemperatureMap& row : d.rows) {
    out.push_back(row.temperature);
    out.push_back(static_cast<double>(row.fields.size()));
    out.push_back(code(row.single_phase));
    for (const Field& f : row.fields) {
      out.push_back(code(f.left_phase));
      out.push_back(code(f.right_phase));
      out.push_back(f.left.x);
      out.push_back(f.right.x);
    }
  }
  return out;
}

SingleTables single_tables(const ModelParameters& p, double t) {
  SingleTables out;
  write_gx_curve(out.g_curve, p, t);
  RestartRandom random;
  out.line = run_single_temperature(p, t, random).line_table;
  return out;
}

}  // namespace alloy::web
