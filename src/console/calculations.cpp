#include "console/calculations.hpp"

#include <string>

#include "calc/format.hpp"
#include "calc/gx_curve.hpp"
#include "calc/iteration.hpp"
#include "calc/single_temperature.hpp"
#include "calc/tables.hpp"
#include "calc/tangent_check.hpp"
#include "calc/temperature_sweep.hpp"
#include "console/table_file.hpp"

namespace alloy {
namespace {

constexpr std::string_view DONE_LINE = ".......................................DONE\n";

bool fail(Console& console, const TableFile& file) {
  report_error(console, file.error());
  return false;
}

// The end of a calculation: when the whole transcript was written, the
// tables are put in place, in order.
template <class... Tables>
bool finish(Console& console, Tables&... tables) {
  if (!transcript_written(console)) return false;
  return ((tables.commit() || fail(console, tables)) && ...);
}

std::string solution_text(const TangentSolution& solution) {
  std::string text = "X1 = ";
  append_fixed(text, solution.x1, COMPOSITION_DECIMALS);
  text += "\nX2 = ";
  append_fixed(text, solution.x2, COMPOSITION_DECIMALS);
  text += "\nIteration = ";
  append_integer(text, shown_iteration(solution));
  text += "\n\n";
  return text;
}

std::string equilibrium_line_text(const EquilibriumLine& line) {
  std::string text = "The Equilibrium Line : Y = aX + b\na(dG(X(B)) = ";
  append_fixed(text, line.a, ENERGY_DECIMALS);
  text += "\nb(Mu(A)) = ";
  append_fixed(text, line.b, ENERGY_DECIMALS);
  text += '\n';
  return text;
}

constexpr std::string_view STABLE_DIAGRAM_HINT = "; binary-alloy-diagram maps the stable diagram";

std::string kelvin(double t) { return format_shortest(t) + " K"; }

// Why a typed value of the sweep's range is refused; empty when it is taken.
std::string initial_refusal(double initial) {
  if (initial_temperature_accepted(initial)) return {};
  return "the initial temperature must be 0 K or above, not " + kelvin(initial);
}

std::string final_refusal(double initial, double final_t) {
  if (final_temperature_accepted(initial, final_t)) return {};
  return "the final temperature must be above the initial " + kelvin(initial);
}

std::string increment_refusal(double initial, double final_t, double increment) {
  if (increment_accepted(initial, final_t, increment)) return {};
  if (!(increment > 0.0)) return "the increment must be above 0 K";
  if (!(final_t - initial > increment)) {
    return "the increment must be below the range of " + kelvin(final_t - initial) + " from " + kelvin(initial) +
           " to " + kelvin(final_t);
  }
  return "the increment " + kelvin(increment) + " is too small to advance the temperatures up to " +
         kelvin(final_t);
}

void warn(Console& console, const std::string& text) { report_error(console, "warning: " + text); }

// What a warning says of a tangent the check faulted: that it is not the
// stable equilibrium, or that the check could not tell.
std::string verdict(const TangentCheck& check) {
  return check.fault == TangentFault::undecided
             ? "the check could not decide whether the tangent is a stable equilibrium"
             : "the tangent is not a stable equilibrium";
}

// Tells which temperatures of a sweep gave a tangent that is not the
// equilibrium, in one line at the end, and in another those where the check
// could not decide.
class SweepWarnings {
 public:
  void check(const ModelParameters& parameters, const SweepRow& row) {
    if (!is_solved(row.solution)) return;
    ++solved_;
    const TangentCheck found = check_tangent(parameters, row.temperature, row.solution);
    if (found.fault == TangentFault::none) return;
    (found.fault == TangentFault::undecided ? undecided_ : unstable_).add(row.temperature, found);
  }

  void report(Console& console) const {
    unstable_.report(console, solved_);
    undecided_.report(console, solved_);
  }

 private:
  struct Tally {
    long count = 0;
    double first = 0.0, last = 0.0;
    TangentCheck first_fault;

    void add(double t, const TangentCheck& found) {
      if (count++ == 0) {
        first = t;
        first_fault = found;
      }
      last = t;
    }

    void report(Console& console, long solved) const {
      if (count == 0) return;
      std::string text = "at " + std::to_string(count) + " of " + std::to_string(solved) +
                         " solved temperatures " + verdict(first_fault) + " (the first at " + kelvin(first) + ": " +
                         describe_tangent_fault(first_fault) + "; the last at " + kelvin(last) + ")";
      if (count == 1) {
        text = "at " + kelvin(first) + " " + verdict(first_fault) + " (" + describe_tangent_fault(first_fault) + ")";
      }
      warn(console, text + std::string(STABLE_DIAGRAM_HINT));
    }
  };

  long solved_ = 0;
  Tally unstable_, undecided_;
};

}  // namespace

bool single_temperature_dialogue(RunState& state, Console& console, RestartRandom& random) {
  const double t = state.temperature;
  TableFile curve(GX_CURVE_FILE);
  TableFile line(SINGLE_LINE_FILE);
  if (!curve.open()) return fail(console, curve);
  if (!line.open()) return fail(console, line);

  print(console,
        "_______________________________________\n"
        "           CALCULATION START\n"
        "~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n");

  print(console, "*Step 1. Print G-X Curve Datas\n");
  flush(console);  // the tables take a while to reach the disk
  bool finite = true;
  {
    std::string table;
    finite = write_gx_curve(table, state.parameters, t);
    curve.write(table);
    curve.start_sync();
  }  // its memory serves the line table next
  // The tangent and its table are computed while the G-X table goes to the
  // disk, and the two tables are synced together; the transcript below is
  // printed in its order, and stops where a table that could not be written
  // is reported.
  const SingleTemperatureResult result = run_single_temperature(state.parameters, t, random);
  if (result.solved) line.write(result.line_table);
  line.start_sync();
  if (!curve.close()) return fail(console, curve);
  print(console, DONE_LINE);
  print(console, "         'G_Curve.txt' Has Been Generated\n\n");

  print(console, "*Step 2. Solve The Two Equilibrium Compositions\n");
  print(console, result.solved ? solution_text(result.solution) : "CANNOT SOLVE THIS PROBLEM\n\n");
  print(console, DONE_LINE);
  if (!finite) {
    warn(console, "at " + kelvin(t) + " " + GX_CURVE_FILE + " holds energies that are not finite numbers");
  }
  if (result.solved) {
    const TangentCheck check = check_tangent(state.parameters, t, result.solution);
    if (check.fault != TangentFault::none) {
      warn(console, "at " + kelvin(t) + " " + verdict(check) + " (" + describe_tangent_fault(check) + ")" +
                        std::string(STABLE_DIAGRAM_HINT));
    }
  }

  if (result.solved) {
    print(console, "*Step 3. Print Equilibrium Line Data\n");
    print(console, equilibrium_line_text(result.equilibrium_line));
  }
  // Unsolved, the line table is closed empty.
  if (!line.close()) return fail(console, line);
  if (result.solved) {
    print(console, DONE_LINE);
    print(console, "     'Line(SingleT).txt' Has Been Generated\n\n");
  }
  return finish(console, curve, line);
}

bool temperature_sweep_dialogue(RunState& state, Console& console, RestartRandom& random) {
  TableFile file(SWEEP_FILE);
  if (!file.open()) return fail(console, file);

  if (!ask_real(console, "                              -> Input The Initial Temperature(K) : ",
                state.initial_temperature, initial_refusal)) {
    return false;
  }
  if (!ask_real(console, "                              -> Input The Final Temperature(K) : ",
                state.final_temperature,
                [&](double t) { return final_refusal(state.initial_temperature, t); })) {
    return false;
  }
  if (!ask_real(console, "                              -> Input The Size of Increment(K) : ",
                state.temperature_increment, [&](double dt) {
                  return increment_refusal(state.initial_temperature, state.final_temperature, dt);
                })) {
    return false;
  }
  const SweepRange range{state.initial_temperature, state.final_temperature, state.temperature_increment};

  std::string text = "\n________________________________________________________\nStart Calculating from ";
  append_fixed(text, range.initial, SWEEP_TEMPERATURE_DECIMALS);
  text += "K to ";
  append_fixed(text, range.final_t, SWEEP_TEMPERATURE_DECIMALS);
  text += "K (dT=";
  append_fixed(text, range.increment, 0);
  text += "K)...\n\n";
  print(console, text);

  std::string head;
  append_sweep_head(head);
  print(console, head);
  file.write(head);
  flush(console);

  SweepWarnings warnings;
  run_temperature_sweep(state.parameters, range, random, [&](const SweepRow& row) {
    const std::string line = sweep_row_text(row);
    if (is_solved(row.solution)) file.write(line);
    print(console, line);
    warnings.check(state.parameters, row);
  });
  warnings.report(console);

  if (!file.close()) return fail(console, file);
  return finish(console, file);
}

}  // namespace alloy
