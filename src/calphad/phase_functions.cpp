// The functions a phase's parameters need, copied into the phase in the order
// of their dependencies, and the temperatures where all of them are defined.
#include <limits>

#include "calphad/binary_system.hpp"
#include "calphad/builder.hpp"
#include "calphad/temperatures.hpp"
#include "tdb/reader.hpp"

namespace alloy::calphad::detail {

int Builder::add_term(PhaseModel& model, const tdb::Parameter& p) {
  model.terms.push_back({p.body, p.text, p.line});
  return static_cast<int>(model.terms.size()) - 1;
}

// Maps the function references of every term to the phase's own copies of
// the functions it needs, dependencies first; refuses unknown functions and
// cycles.
bool Builder::compile_functions(PhaseModel& model) {
  std::map<int, int> local;  // database function -> local slot
  std::map<int, int> state;  // of the functions visited: 1 on the path, 2 done
  std::vector<int> order;

  // The database function `ref` names, -1 for R (the gas constant, unless
  // the file defines R); false for an unknown one.
  auto resolve = [&](const tdb::FunctionReference& ref, int& index) {
    const auto found = function_index_.find(ref.name);
    if (found != function_index_.end()) {
      index = found->second;
      return true;
    }
    index = -1;
    if (ref.name == "R") return true;
    unknown_function_ = ref.name;
    return fail(ref.line, "phase " + model.name + ": unknown function " + ref.name);
  };

  struct Frame {
    int function;
    std::size_t range = 0, reference = 0;
  };
  auto visit = [&](int root) -> bool {
    std::vector<Frame> stack{{root}};
    state[root] = 1;
    while (!stack.empty()) {
      Frame& f = stack.back();
      const tdb::Function& fn = db_.functions[static_cast<std::size_t>(f.function)];
      if (f.range < fn.body.ranges.size()) {
        const auto& refs = fn.body.ranges[f.range].expression.references;
        if (f.reference < refs.size()) {
          const tdb::FunctionReference& ref = refs[f.reference++];
          int next = -1;
          if (!resolve(ref, next)) return false;
          if (next < 0) continue;
          int& seen = state[next];
          if (seen == 1) {
            return fail(db_.functions[static_cast<std::size_t>(next)].line,
                        "function " + ref.name + " refers to itself through " + fn.name);
          }
          if (seen == 0) {
            if (stack.size() >= tdb::Limits::function_nesting) {
              return fail(db_.functions[static_cast<std::size_t>(next)].line,
                          "function " + ref.name + " is called through more than " +
                              std::to_string(tdb::Limits::function_nesting) + " functions (the limit)");
            }
            seen = 1;
            stack.push_back({next});
          }
          continue;
        }
        ++f.range;
        f.reference = 0;
        continue;
      }
      state[f.function] = 2;
      order.push_back(f.function);
      stack.pop_back();
    }
    return true;
  };

  for (const Term& term : model.terms) {
    for (const tdb::Range& r : term.body.ranges) {
      for (const tdb::FunctionReference& ref : r.expression.references) {
        int function = -1;
        if (!resolve(ref, function)) return false;
        if (function < 0) continue;
        if (state[function] == 0 && !visit(function)) return false;
      }
    }
  }
  for (std::size_t i = 0; i < order.size(); ++i) local[order[i]] = static_cast<int>(i);

  auto rewrite = [&](tdb::Expression& e) {
    for (tdb::Instruction& in : e.code) {
      if (in.op != tdb::Op::function) continue;
      const std::string& name = e.references[static_cast<std::size_t>(in.index)].name;
      const auto found = function_index_.find(name);
      if (found == function_index_.end()) {
        in = {tdb::Op::constant, 0, GAS_CONSTANT};  // R
      } else {
        in.index = local.at(found->second);
      }
    }
  };
  for (int f : order) {
    LocalFunction copy{db_.functions[static_cast<std::size_t>(f)].name,
                               db_.functions[static_cast<std::size_t>(f)].body};
    for (tdb::Range& r : copy.body.ranges) rewrite(r.expression);
    model.functions.push_back(std::move(copy));
  }
  for (Term& term : model.terms) {
    for (tdb::Range& r : term.body.ranges) rewrite(r.expression);
  }
  return true;
}

// Every term must be defined over one interval of temperatures, without a
// gap left by a function whose ranges stop short; the phase then covers the
// intersection of these intervals.
bool Builder::check_coverage(const tdb::Phase& phase, PhaseModel& model) {
  std::vector<Intervals> functions;
  for (const LocalFunction& f : model.functions) functions.push_back(coverage(f.body, functions));
  Intervals phase_set{{-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()}};
  for (const Term& term : model.terms) {
    const Intervals set = coverage(term.body, functions);
    if (set.size() > 1) {
      const double from = set[0].second, to = set[1].first;
      const double middle = 0.5 * (from + to);
      std::string why;
      const tdb::Range* r = range_at(term.body, middle);
      if (r != nullptr) {
        for (const tdb::Instruction& in : r->expression.code) {
          if (in.op != tdb::Op::function || contains(functions[static_cast<std::size_t>(in.index)], middle)) continue;
          why = ": function " + model.functions[static_cast<std::size_t>(in.index)].name + " is not defined there";
          break;
        }
      }
      return fail(term.line, "PARAMETER " + term.designator + " has a gap in its temperatures from " +
                                      format_number(from) + " K to " + format_number(to) + " K" + why);
    }
    if (set.empty()) {
      return fail(term.line, "PARAMETER " + term.designator +
                                 " is defined at no temperature: its functions' ranges miss its own");
    }
    phase_set = intersect(phase_set, set);
  }
  if (phase_set.empty()) {
    return fail(phase.line, "phase " + phase.written + ": its parameters are defined at no common temperature");
  }
  model.t_low = phase_set.front().first;
  model.t_high = phase_set.front().second;
  return true;
}

}  // namespace alloy::calphad::detail
