// The engine as the web page calls it (embind): the number reader, the
// parameter-file reader, the model, the console program's Newton solver, the
// phase-diagram mapper, and the writers of the programs' tables.  Every number
// the page shows is computed here, by the same code as the programs.
//
// Parameters cross over as an array of the ten numbers in input order
// (PARAMETER_NAMES); phases as the strings "alpha" and "beta".  What the page
// shows of a system, whichever model it comes from, is asked by one set of
// calls (diagram, at, phasesAt, table) given the model: {params, liquid} for
// the regular solution, {database: true} for the system loadDatabase read
// last; a database's diagram may also come coarse first (coarseDiagram) and
// be completed a part at a time (mapRows, then diagram).  Each answers {ok,
// ...} or {ok: false, error}.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/format.hpp"
#include "database.hpp"
#include "report/database_text.hpp"
#include "calc/gx_curve.hpp"
#include "regular_mapper/phase_map.hpp"
#include "report/diagram_text.hpp"
#include "diagram_records/events.hpp"
#include "model/regular_solution.hpp"
#include "regular_mapper/parameter_range.hpp"
#include "regular_mapper/phase_diagram.hpp"
#include "model/model.hpp"
#include "web_engine.hpp"

using emscripten::val;

namespace alloy::web {
namespace {

ModelParameters parameters_from(const val& values) {
  ModelParameters p;
  const auto slots = parameter_slots(p);
  for (int i = 0; i < PARAMETER_COUNT; ++i) *slots[i] = values[i].as<double>();
  return p;
}

val phase_value(Phase phase) { return val(std::string(phase_name(phase))); }
val phase_value(std::size_t phase) { return phase_value(phase_of(phase)); }

val failure(const std::string& error) {
  val out = val::object();
  out.set("ok", false);
  out.set("error", error);
  return out;
}

// ---------------------------------------------------------------------------

// One number typed into a field: {ok, value} or {ok: false, error}.
val read_number(const std::string& text) {
  const FieldNumber n = read_field_number(text);
  if (!n.ok) return failure(n.error);
  val out = val::object();
  out.set("ok", true);
  out.set("value", n.value);
  return out;
}

// The text of a parameter file picked by the user, read by the console
// program's reader under the file's own name: {ok, values} or {ok: false, error}
// with the reader's message ("Input_Values.txt: g1 of G_beta_B: not a number").
val read_parameter_text(const std::string& name, const std::string& text) {
  ModelParameters p = sample_parameters();
  std::string error;
  if (!read_parameter_bytes(name, text, p, error)) return failure(error);
  val values = val::array();
  const auto slots = parameter_slots(p);
  for (int i = 0; i < PARAMETER_COUNT; ++i) values.call<void>("push", *slots[i]);
  val out = val::object();
  out.set("ok", true);
  out.set("values", values);
  return out;
}

// The mapper's limits on the ten numbers: "" or the reason, as
// binary-alloy-diagram words it.
std::string check_parameter_values(const val& values) {
  ModelParameters p = parameters_from(values);
  const int beyond = regular_mapper::first_parameter_out_of_range(p);
  if (beyond < 0) return "";
  return report::parameter_range_message(beyond, *parameter_slots(p)[beyond]);
}

const char* fault_name(TangentFault fault) {
  switch (fault) {
    case TangentFault::none:
      break;
    case TangentFault::coincide:
      return "coincide";
    case TangentFault::in_spinodal:
      return "in-spinodal";
    case TangentFault::above_curve:
      return "above-curve";
    case TangentFault::undecided:
      return "undecided";
  }
  return "none";
}

// The console program's answer at t, computed as its first calculation after
// starting (a fresh restart generator): {solved, x1, x2, iteration, a, b,
// stable, fault: {kind, phase, x, depth}}.  iteration is the number the
// console prints; stable and fault are the console's own check of the
// tangent ("coincide", "in-spinodal", "above-curve" when not stable;
// "undecided", stable false too, when the check could not tell).
val newton_answer(const val& values, double t) {
  const ModelParameters p = parameters_from(values);
  const NewtonAnswer n = solve_like_console(p, t);
  val out = val::object();
  out.set("solved", n.solved);
  if (n.solved) {
    out.set("x1", n.x1);
    out.set("x2", n.x2);
    out.set("iteration", n.iteration);
    out.set("a", n.line.a);
    out.set("b", n.line.b);
    out.set("stable", n.check.fault == TangentFault::none);
    val fault = val::object();
    fault.set("kind", std::string(fault_name(n.check.fault)));
    fault.set("phase", phase_value(n.check.phase));
    fault.set("x", n.check.x);
    fault.set("depth", n.check.depth);
    fault.set("text", describe_tangent_fault(n.check));
    out.set("fault", fault);
  }
  return out;
}

val tie_line_value(const ModelParameters& p, double t, const Field& f) {
  val out = val::object();
  out.set("left", phase_value(f.left_phase));
  out.set("right", phase_value(f.right_phase));
  out.set("name", regular_mapper::region_name(f));
  out.set("xl", f.left.x);
  out.set("xr", f.right.x);
  out.set("gl", gibbs_energy(p, phase_of(f.left_phase), f.left.x, t));
  out.set("gr", gibbs_energy(p, phase_of(f.right_phase), f.right.x, t));
  out.set("slope", f.slope);
  return out;
}

// The regular solution at t: the shape of database_at (below), its curves
// alpha's and beta's, its fields from the lower convex hull of both, and g0,
// g1 the lower of the two phases' G at pure A and pure B.
val regular_at(const ModelParameters& p, double t) {
  const TemperatureMap map = regular_mapper::analytic_temperature_map(p, t);
  val fields = val::array();
  for (const Field& f : map.fields) fields.call<void>("push", tie_line_value(p, t, f));
  val regions = val::array();
  for (std::size_t phase : assemblage(map)) regions.call<void>("push", phase_value(phase));
  std::vector<double> data;
  data.reserve(3 * 999);
  for_each_grid_composition([&](double x) {
    data.push_back(x);
    data.push_back(gibbs_energy(p, Phase::alpha, x, t));
    data.push_back(gibbs_energy(p, Phase::beta, x, t));
  });
  val solutions = val::array();
  for (Phase phase : {Phase::alpha, Phase::beta}) solutions.call<void>("push", phase_value(phase));
  val out = val::object();
  out.set("ok", true);
  out.set("curves", val::global("Float64Array").new_(emscripten::typed_memory_view(data.size(), data.data())));
  out.set("solutions", solutions);
  out.set("compounds", val::array());
  out.set("fields", fields);
  out.set("regions", regions);
  out.set("g0", std::min(evaluate(p.G_alpha_A, t), evaluate(p.G_beta_A, t)));
  out.set("g1", std::min(evaluate(p.G_alpha_B, t), evaluate(p.G_beta_B, t)));
  return out;
}

// The regular solution's phases at temperature t and overall composition x:
// {ok, field, phases: [{phase, x, fraction}]}, fractions by the lever rule.
val regular_phases_at(const ModelParameters& p, double t, double x) {
  const NamedLever r = named_lever_rule(RegularSolutionModel(p), regular_mapper::analytic_temperature_map(p, t), x);
  val phases = val::array();
  for (const PhaseAmount& part : r.parts) {
    val one = val::object();
    one.set("phase", phase_value(part.phase));
    one.set("x", part.x);
    one.set("fraction", part.amount);
    phases.call<void>("push", one);
  }
  val out = val::object();
  out.set("ok", true);
  out.set("field", r.field);
  out.set("phases", phases);
  return out;
}

// The numbers as one Float64Array (a copy).
val float64_array(const std::vector<double>& data) {
  return val::global("Float64Array").new_(emscripten::typed_memory_view(data.size(), data.data()));
}

// One event of a diagram for the page, of either kind of system: {kind,
// name, three, t, phases, compositions}, the phases named by name(phase),
// kind as binary-alloy-diagram --tdb names it ("eutectic", "critical
// point", "pure A", ...), name what the diagram writes beside it (event_name:
// "" for none), three for a three-phase equilibrium.
template <class Name>
val event_value(const Event& e, Name phase_name_of) {
  val one = val::object();
  one.set("kind", std::string(event_kind_name(e.kind)));
  one.set("name", event_name(e));
  one.set("three", is_three_phase(e.kind));
  one.set("t", e.temperature);
  val phases = val::array();
  for (std::size_t phase : e.phases) phases.call<void>("push", phase_name_of(phase));
  val xs = val::array();
  for (double c : e.compositions) xs.call<void>("push", c);
  one.set("phases", phases);
  one.set("compositions", xs);
  return one;
}

// The liquid of the regular solution as the page gives it: "alpha", "beta"
// or "" for neither.
std::optional<Phase> liquid_from(const std::string& name) {
  if (name == "alpha") return Phase::alpha;
  if (name == "beta") return Phase::beta;
  return std::nullopt;
}

// The regular solution's diagram over `count` temperatures from..to: {ok,
// rows, events}.  rows is one Float64Array: per temperature T, the number of
// fields n, the single phase (0 alpha, 1 beta; meaningful when n is 0), then
// per field the left and right phase (0/1) and X left, X right.  events as
// event_value gives them, named as the programs' pictures name them (the
// analytic mapper names the invariants with p.liquid the liquid); a
// congruent point has its composition once for each of its two phases.
val regular_diagram(const ModelParameters& p, double from, double to, int count) {
  const PhaseDiagram d = regular_mapper::analytic_phase_diagram(p, diagram_range(from, to, count), 1);
  val events = val::array();
  for (Event e : d.events) {
    if (e.kind == EventKind::congruent && !e.compositions.empty())
      e.compositions.assign(e.phases.size(), e.compositions.front());
    events.call<void>("push", event_value(e, [](std::size_t phase) { return phase_value(phase); }));
  }
  val out = val::object();
  out.set("ok", true);
  out.set("rows", float64_array(pack_rows(d)));
  out.set("events", events);
  return out;
}

// The console program's two tables at t, as it writes them: {gCurve, line}
// (line is empty when the temperature has no solution).
val console_tables(const val& values, double t) {
  const SingleTables tables = single_tables(parameters_from(values), t);
  val out = val::object();
  out.set("gCurve", tables.g_curve);
  out.set("line", tables.line);
  return out;
}

// The table of binary-alloy-diagram for the regular solution: {ok, table}.
val regular_table(const ModelParameters& p, double from, double to, int count) {
  val out = val::object();
  out.set("ok", true);
  out.set("table", report::format_table(regular_mapper::analytic_phase_diagram(p, diagram_range(from, to, count), 1)));
  return out;
}

// ---------------------------------------------------------------------------
// A system from a database.  The page holds one at a time: a load that fails
// leaves the last good one in place.

std::unique_ptr<general_mapper::CalphadModel> database;
std::unique_ptr<MapCache> maps;  // of `database`

val no_database() { return failure("no database is loaded"); }

// Reads the TDB text of the file the user picked and selects the system of
// elements a and b with the phases listed ("" for all), whose functions must
// be defined from `from` to `to`: {ok, elementA, elementB, phases: [{name,
// compound, x, liquid, from, to}]} (from..to: the temperatures its functions
// cover) or {ok: false, error} with the reader's "FILE:LINE: reason", the
// model's refusal or the first function that does not reach a temperature
// (then with range: true); from > to checks no temperature (the page then
// chooses the range from the phases' own).  On failure the system held
// before stays.
val load_database_text(const std::string& name, const std::string& text, const std::string& a,
                       const std::string& b, const std::string& phases, double from, double to) {
  std::string error;
  std::unique_ptr<general_mapper::CalphadModel> loaded;
  if (!load_database(name, text, a, b, phases, loaded, error)) return failure(error);
  if (from <= to && !loaded->covers(from, to, error)) {
    val out = failure(name + ": " + error);
    out.set("range", true);
    return out;
  }
  maps.reset();
  database = std::move(loaded);
  maps = std::make_unique<MapCache>(*database);
  val list = val::array();
  const calphad::BinarySystem& system = database->system();
  for (std::size_t p = 0; p < system.phases.size(); ++p) {
    const PhaseInfo& info = database->phases()[p];
    const std::pair<double, double> range = system.phases[p].temperature_range();
    val one = val::object();
    one.set("name", info.name);
    one.set("compound", info.compound);
    one.set("x", info.compound_x);
    one.set("liquid", info.liquid);
    one.set("from", range.first);
    one.set("to", range.second);
    list.call<void>("push", one);
  }
  val out = val::object();
  out.set("ok", true);
  out.set("elementA", system.element_a);
  out.set("elementB", system.element_b);
  out.set("phases", list);
  return out;
}

// "" when every phase's functions are defined from `from` to `to`, else the
// reason ("function GHSERPB is defined from 298.15 K to 2100 K, not at 2500 K").
std::string database_range_error(double from, double to) {
  if (!database) return "no database is loaded";
  std::string error;
  return database->covers(from, to, error) ? "" : error;
}

// The database system's diagram over `count` temperatures from..to, or
// over every stride-th of them and the last: {ok, rows, events} with rows
// packed as mapDiagram's but phases by number (the order of loadDatabase's
// list), events as mapDiagram's with the phases by their names; or {ok:
// false, error}.
val database_diagram(double from, double to, int count, int stride) {
  if (!database) return no_database();
  std::string error;
  if (!database->covers(from, to, error)) return failure(error);
  const PhaseDiagram d = maps->diagram(diagram_range(from, to, count), static_cast<std::size_t>(std::max(stride, 1)));
  if (!d.error.empty()) return failure(d.error);
  val events = val::array();
  for (const Event& e : d.events) {
    events.call<void>("push", event_value(e, [](std::size_t p) { return val(database->phases()[p].name); }));
  }
  val out = val::object();
  out.set("ok", true);
  out.set("rows", float64_array(pack_database_rows(d)));
  out.set("events", events);
  return out;
}

// The table of binary-alloy-diagram --tdb for the page's database diagram:
// {ok, table} or {ok: false, error}.
val database_table(double from, double to, int count) {
  if (!database) return no_database();
  std::string error;
  if (!database->covers(from, to, error)) return failure(error);
  const PhaseDiagram d = maps->diagram(diagram_range(from, to, count), 1);
  if (!d.error.empty()) return failure(d.error);
  val out = val::object();
  out.set("ok", true);
  out.set("table", report::format_database_table(*database, d));
  return out;
}

// The database system at t: {ok, curves, solutions, compounds, fields,
// regions, g0, g1} or {ok: false, error}.  curves is one Float64Array: per
// composition of the tables' grid x, then G of each solution phase (their
// numbers in `solutions`); compounds [{phase, name, x, g}]; fields [{left,
// right, name, xl, xr, gl, gr, slope}] with phases by name; regions the
// phases of the single-phase regions left to right; g0 and g1 the hull's G
// at the two pure elements.  Energies in J/mol of atoms.
val database_at(double t) {
  if (!database) return no_database();
  std::string error;
  if (!database->covers(t, t, error)) return failure(error);
  const TemperatureMap& map = maps->at(t);
  if (!map.error.empty()) return failure(map.error);
  const auto at = database->at_temperature(t);
  const std::vector<PhaseInfo>& info = database->phases();
  val solutions = val::array();
  val compounds = val::array();
  std::vector<std::size_t> curve_phases;
  for (std::size_t p = 0; p < info.size(); ++p) {
    if (!info[p].compound) {
      curve_phases.push_back(p);
      solutions.call<void>("push", info[p].name);
      continue;
    }
    val one = val::object();
    one.set("name", info[p].name);
    one.set("x", info[p].compound_x);
    one.set("g", at->compound_gibbs(p));
    compounds.call<void>("push", one);
  }
  std::vector<double> data;
  data.reserve(999 * (1 + curve_phases.size()));
  for_each_grid_composition([&](double x) {
    const Composition c = composition_from_fractions(x, 1.0 - x);
    data.push_back(x);
    for (std::size_t p : curve_phases) data.push_back(at->at(p, c.x, c.y).g);
  });
  val fields = val::array();
  for (const Field& f : map.fields) {
    val one = val::object();
    one.set("left", info[f.left_phase].name);
    one.set("right", info[f.right_phase].name);
    one.set("name", report::database_region_name(*database, f));
    one.set("xl", f.left.x);
    one.set("xr", f.right.x);
    one.set("gl", f.g_left);
    one.set("gr", f.g_right);
    one.set("slope", f.slope);
    fields.call<void>("push", one);
  }
  val regions = val::array();
  for (std::size_t p : assemblage(map)) regions.call<void>("push", info[p].name);
  val out = val::object();
  out.set("ok", true);
  out.set("curves", float64_array(data));
  out.set("solutions", solutions);
  out.set("compounds", compounds);
  out.set("fields", fields);
  out.set("regions", regions);
  // The pure ends as the G-X table of binary-alloy-diagram takes them.
  out.set("g0", general_mapper::hull_gibbs(*database, *at, map, composition_from_log_odds(-40.0)));
  out.set("g1", general_mapper::hull_gibbs(*database, *at, map, composition_from_log_odds(40.0)));
  return out;
}

// What is present at t and overall composition x: {ok, field, phases:
// [{phase (name), x, fraction}]}, fractions by the lever rule.
val database_phases_at(double t, double x) {
  if (!database) return no_database();
  std::string error;
  if (!database->covers(t, t, error)) return failure(error);
  const TemperatureMap& map = maps->at(t);
  if (!map.error.empty()) return failure(map.error);
  const NamedLever r = named_lever_rule(*database, map, x);
  val phases = val::array();
  for (const PhaseAmount& part : r.parts) {
    val one = val::object();
    one.set("phase", database->phases()[part.phase].name);
    one.set("x", part.x);
    one.set("fraction", part.amount);
    phases.call<void>("push", one);
  }
  val out = val::object();
  out.set("ok", true);
  out.set("field", r.field);
  out.set("phases", phases);
  return out;
}

// ---------------------------------------------------------------------------
// One set of calls for either model: the regular solution ({params, liquid})
// or the database system held ({database: true}).

// The regular solution's parameters when `model` is one.
bool regular_model(const val& model, ModelParameters& p) {
  const val params = model["params"];
  if (params.isUndefined() || params.isNull()) return false;
  p = parameters_from(params);
  const val liquid = model["liquid"];
  p.liquid = liquid.isString() ? liquid_from(liquid.as<std::string>()) : std::nullopt;
  return true;
}

val diagram_of(const val& model, double from, double to, int count) {
  ModelParameters p;
  return regular_model(model, p) ? regular_diagram(p, from, to, count) : database_diagram(from, to, count, 1);
}

// A first, coarse diagram of a database system: its rows at every
// stride-th temperature of the `count` and the last, the events between
// them located as finely as the whole diagram's.  The regular solution's
// whole diagram takes about a millisecond: it comes whole.
val coarse_diagram_of(const val& model, double from, double to, int count, int stride) {
  ModelParameters p;
  return regular_model(model, p) ? regular_diagram(p, from, to, count) : database_diagram(from, to, count, stride);
}

// Maps the temperatures of the diagram from index `begin` to `end` ahead of
// the whole diagram, a part at a time, so that other requests come in
// between: {ok} or {ok: false, error}.  Nothing to do for the regular
// solution.
val map_rows_of(const val& model, double from, double to, int count, int begin, int end) {
  ModelParameters p;
  if (!regular_model(model, p)) {
    if (!database) return no_database();
    std::string error;
    if (!database->covers(from, to, error)) return failure(error);
    maps->map_rows(diagram_range(from, to, count), static_cast<std::size_t>(std::max(begin, 0)),
                   static_cast<std::size_t>(std::max(end, 0)));
  }
  val out = val::object();
  out.set("ok", true);
  return out;
}

val state_at(const val& model, double t) {
  ModelParameters p;
  return regular_model(model, p) ? regular_at(p, t) : database_at(t);
}

val phases_at(const val& model, double t, double x) {
  ModelParameters p;
  return regular_model(model, p) ? regular_phases_at(p, t, x) : database_phases_at(t, x);
}

val table_of(const val& model, double from, double to, int count) {
  ModelParameters p;
  return regular_model(model, p) ? regular_table(p, from, to, count) : database_table(from, to, count);
}

}  // namespace
}  // namespace alloy::web

EMSCRIPTEN_BINDINGS(binary_alloy) {
  using namespace alloy::web;
  emscripten::function("formatFixed", &alloy::format_fixed);
  emscripten::function("readNumber", &read_number);
  emscripten::function("readParameterText", &read_parameter_text);
  emscripten::function("checkParameters", &check_parameter_values);
  emscripten::function("newtonAnswer", &newton_answer);
  emscripten::function("consoleTables", &console_tables);
  emscripten::function("loadDatabase", &load_database_text);
  emscripten::function("databaseRangeError", &database_range_error);
  emscripten::function("diagram", &diagram_of);
  emscripten::function("coarseDiagram", &coarse_diagram_of);
  emscripten::function("mapRows", &map_rows_of);
  emscripten::function("at", &state_at);
  emscripten::function("phasesAt", &phases_at);
  emscripten::function("table", &table_of);
}
