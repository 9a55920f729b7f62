#include "web_engine.hpp"

#include <cmath>

#include "calc/gx_curve.hpp"
#include "calc/single_temperature.hpp"
#include "model/number_reader.hpp"
#include "model/parameter_file.hpp"
#include "regular_mapper/parameter_range.hpp"
#include "report/diagram_text.hpp"
#include "solver/common_tangent.hpp"

namespace alloy::web {
namespace {

// A user's file name as the messages show it.
std::string shown_name(const std::string& name) {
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
  const std::string file = shown_name(name);
  ModelParameters read = p;
  ParameterFileError reading;
  if (!read_parameter_text(text, read, reading)) {
    error = file + ": " + parameter_file_reason(reading);
    return false;
  }
  const int beyond = regular_mapper::first_parameter_out_of_range(read);
  if (beyond >= 0) {
    error = file + ": " + report::parameter_range_message(beyond, *parameter_slots(read)[beyond]);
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
