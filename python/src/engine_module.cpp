// The engine as the Python module binary_alloy._engine: thin calls into the
// libraries the programs use (reader, models, mappers, the equilibria of one
// alloy, the programs' table writers and the diagram picture's layout), each
// returning plain values, NumPy arrays and dicts.  The Python package around
// it (binary_alloy/) gives them their classes, pandas tables and
// matplotlib pictures.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "calc/format.hpp"
#include "calc/gx_curve.hpp"
#include "calc/single_temperature.hpp"
#include "calc/tables.hpp"
#include "calc/tangent_check.hpp"
#include "calphad/binary_system.hpp"
#include "model/parameter_file.hpp"
#include "database_picture.hpp"
#include "report/database_text.hpp"
#include "regular_mapper/phase_map.hpp"
#include "diagram_picture.hpp"
#include "report/diagram_text.hpp"
#include "general_mapper/calphad_model.hpp"
#include "general_mapper/hull_map.hpp"
#include "model/model.hpp"
#include "options.hpp"
#include "report/picture_data.hpp"
#include "platform/file_names.hpp"
#include "solidification/point_equilibrium.hpp"
#include "solidification/property_diagram.hpp"
#include "solidification/scheil.hpp"
#include "report/solidification_text.hpp"
#include "tdb/reader.hpp"
#include "platform/text_file.hpp"

namespace py = pybind11;
using namespace alloy;

namespace {

// Every refusal of the engine, one line as the programs word it.
struct EngineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void refuse(const std::string& message) { throw EngineError(message); }

py::array_t<double> array_of(const std::vector<double>& v) {
  py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
  std::copy(v.begin(), v.end(), a.mutable_data());
  return a;
}

py::array_t<double> matrix_of(const std::vector<std::vector<double>>& rows, std::size_t columns) {
  py::array_t<double> a({static_cast<py::ssize_t>(rows.size()), static_cast<py::ssize_t>(columns)});
  double* out = a.mutable_data();
  for (const std::vector<double>& r : rows) out = std::copy(r.begin(), r.end(), out);
  return a;
}

TemperatureRange range_of(double from, double to, double step) {
  TemperatureRange range;
  const RangeFault fault = make_temperature_range(from, to, step, range);
  if (fault != RangeFault::none) {
    // The program's message, with the names of the arguments here.
    std::string message = diagram::temperature_range_message(fault, from, to, step);
    for (const auto& [option, name] : {std::pair{"--from", "T from"}, {"--to", "T to"}, {"--step", "T step"}}) {
      for (std::size_t at; (at = message.find(option)) != std::string::npos;) {
        message.replace(at, std::char_traits<char>::length(option), name);
      }
    }
    refuse(message);
  }
  return range;
}

unsigned threads_for(std::size_t count, unsigned threads) {
  if (threads > 0) return threads;
  return count >= 256 ? std::clamp(std::thread::hardware_concurrency(), 1u, 8u) : 1u;
}

// ---------------------------------------------------------------------------
// The labelled diagram picture, as plain values: what draw_diagram lays out
// for the programs' pictures, for matplotlib to draw.

py::dict picture_data_dict(const report::DiagramData& data) {
  py::list phases;
  for (const auto& p : data.phases) phases.append(py::make_tuple(p.name, p.compound, p.compound_x));
  std::vector<double> row_t;
  std::vector<double> row_single;
  std::vector<double> f_row, f_lp, f_rp, f_l, f_r;
  for (std::size_t i = 0; i < data.rows.size(); ++i) {
    const auto& r = data.rows[i];
    row_t.push_back(r.temperature);
    row_single.push_back(static_cast<double>(r.single_phase));
    for (const auto& f : r.fields) {
      f_row.push_back(static_cast<double>(i));
      f_lp.push_back(static_cast<double>(f.left_phase));
      f_rp.push_back(static_cast<double>(f.right_phase));
      f_l.push_back(f.left);
      f_r.push_back(f.right);
    }
  }
  py::list events;
  for (const auto& e : data.events) {
    events.append(py::make_tuple(static_cast<int>(e.kind), e.temperature, e.name, e.phases, e.compositions));
  }
  py::dict d;
  d["phases"] = phases;
  d["row_temperature"] = array_of(row_t);
  d["row_single"] = array_of(row_single);
  d["field_row"] = array_of(f_row);
  d["field_left_phase"] = array_of(f_lp);
  d["field_right_phase"] = array_of(f_rp);
  d["field_left"] = array_of(f_l);
  d["field_right"] = array_of(f_r);
  d["events"] = events;
  d["step"] = data.step;
  d["title"] = data.title;
  d["x_label"] = data.x_label;
  return d;
}

report::DiagramData picture_data_from(const py::dict& d) {
  report::DiagramData data;
  for (const py::handle p : d["phases"]) {
    const auto t = p.cast<py::tuple>();
    data.phases.push_back({t[0].cast<std::string>(), t[1].cast<bool>(), t[2].cast<double>()});
  }
  const auto row_t = d["row_temperature"].cast<std::vector<double>>();
  const auto row_single = d["row_single"].cast<std::vector<double>>();
  for (std::size_t i = 0; i < row_t.size(); ++i) {
    data.rows.push_back({row_t[i], {}, static_cast<std::size_t>(row_single[i])});
  }
  const auto f_row = d["field_row"].cast<std::vector<double>>();
  const auto f_lp = d["field_left_phase"].cast<std::vector<double>>();
  const auto f_rp = d["field_right_phase"].cast<std::vector<double>>();
  const auto f_l = d["field_left"].cast<std::vector<double>>();
  const auto f_r = d["field_right"].cast<std::vector<double>>();
  for (std::size_t k = 0; k < f_row.size(); ++k) {
    data.rows.at(static_cast<std::size_t>(f_row[k]))
        .fields.push_back({static_cast<std::size_t>(f_lp[k]), static_cast<std::size_t>(f_rp[k]), f_l[k], f_r[k]});
  }
  for (const py::handle e : d["events"]) {
    const auto t = e.cast<py::tuple>();
    report::DiagramData::Event event;
    event.kind = static_cast<report::DiagramData::EventKind>(t[0].cast<int>());
    event.temperature = t[1].cast<double>();
    event.name = t[2].cast<std::string>();
    event.phases = t[3].cast<std::vector<std::size_t>>();
    event.compositions = t[4].cast<std::vector<double>>();
    data.events.push_back(std::move(event));
  }
  data.step = d["step"].cast<double>();
  data.title = d["title"].cast<std::vector<std::string>>();
  data.x_label = d["x_label"].cast<std::string>();
  return data;
}

py::array_t<double> line_array(const diagram::PlaneLine& line) {
  py::array_t<double> a({static_cast<py::ssize_t>(line.size()), py::ssize_t{2}});
  double* out = a.mutable_data();
  for (const diagram::PlanePoint& p : line) {
    *out++ = p.x;
    *out++ = p.t;
  }
  return a;
}

py::dict diagram_layout(const py::dict& picture, bool celsius) {
  const report::DiagramData data = picture_data_from(picture);
  if (data.rows.empty()) refuse("the diagram has no temperatures to draw");
  const diagram::DiagramPicture p = diagram::draw_diagram(data, {tools::PictureFormat::svg, celsius, tools::Page{}});
  const diagram::FieldGeometry& g = p.geometry;
  py::list fields;
  for (std::size_t i = 0; i < g.fields.size(); ++i) {
    const diagram::PhaseField& f = g.fields[i];
    py::list polygons;
    for (std::size_t piece : f.pieces) polygons.append(line_array(diagram::piece_polygon(g.pieces[piece])));
    py::dict field;
    field["name"] = f.name;
    field["two_phase"] = f.two_phase;
    field["colour"] = i < p.colours.size() ? p.colours[i] : std::string("#ffffff");
    field["polygons"] = polygons;
    fields.append(field);
  }
  py::list boundaries;
  for (const diagram::PlaneLine& line : g.boundaries) boundaries.append(line_array(line));
  py::list invariants;
  for (const diagram::InvariantLine& l : g.invariants) invariants.append(py::make_tuple(l.name, l.t, l.left, l.right));
  py::list critical;
  for (const diagram::CriticalPoint& c : g.critical_points) critical.append(py::make_tuple(c.point.x, c.point.t));
  py::list compounds;
  for (const diagram::CompoundLine& c : g.compounds) {
    compounds.append(py::make_tuple(data.phases[c.phase].name, c.x, c.bottom, c.top));
  }
  py::list texts;
  for (const diagram::PlacedText& t : p.texts) {
    py::dict text;
    text["role"] = static_cast<int>(t.role);
    text["text"] = t.text;
    text["font"] = t.font;
    text["x"] = t.x;
    text["t"] = t.t;
    text["vertical"] = t.vertical;
    text["align"] = t.align;
    text["leader"] = t.leader;
    text["leader_from"] = py::make_tuple(t.leader_x, t.leader_t);
    text["leader_to"] = py::make_tuple(t.target_x, t.target_t);
    texts.append(text);
  }
  py::list key;
  for (const diagram::KeyEntry& k : p.key) key.append(py::make_tuple(k.number, k.text));
  py::dict frame;
  frame["left"] = p.frame.left;
  frame["right"] = p.frame.right;
  frame["top"] = p.frame.top;
  frame["bottom"] = p.frame.bottom;
  frame["t_low"] = p.frame.t_low;
  frame["t_high"] = p.frame.t_high;
  py::dict out;
  out["fields"] = fields;
  out["boundaries"] = boundaries;
  out["invariants"] = invariants;
  out["critical_points"] = critical;
  out["compounds"] = compounds;
  out["texts"] = texts;
  out["key"] = key;
  out["frame"] = frame;
  out["coarse"] = p.coarse;
  out["lowest"] = g.lowest;
  out["highest"] = g.highest;
  out["title"] = data.title;
  out["x_label"] = data.x_label;
  out["celsius"] = celsius;
  out["page"] = py::make_tuple(tools::Page{}.width, tools::Page{}.height);
  return out;
}

// ---------------------------------------------------------------------------
// The diagram's table as columns: one entry per row of the program's table.

// One entry per row of the programs' table (a row per field, or one for a
// temperature with a single phase), from the diagram's description that
// both models' pictures are drawn from.
py::dict columns_of(const report::DiagramData& data) {
  std::vector<double> t, left, right, left_phase, right_phase;
  std::vector<std::string> region;
  const double nan = std::nan("");
  for (const report::DiagramData::Row& row : data.rows) {
    if (row.fields.empty()) {
      t.push_back(row.temperature);
      region.push_back(data.phases[row.single_phase].name);
      left.push_back(nan);
      right.push_back(nan);
      left_phase.push_back(static_cast<double>(row.single_phase));
      right_phase.push_back(static_cast<double>(row.single_phase));
    }
    for (const report::DiagramData::Field& f : row.fields) {
      t.push_back(row.temperature);
      region.push_back(data.phases[f.left_phase].name + "+" + data.phases[f.right_phase].name);
      left.push_back(f.left);
      right.push_back(f.right);
      left_phase.push_back(static_cast<double>(f.left_phase));
      right_phase.push_back(static_cast<double>(f.right_phase));
    }
  }
  py::dict d;
  d["temperature"] = array_of(t);
  d["region"] = region;
  d["left"] = array_of(left);
  d["right"] = array_of(right);
  d["left_phase"] = array_of(left_phase);
  d["right_phase"] = array_of(right_phase);
  return d;
}

// ---------------------------------------------------------------------------
// The regular-solution model of the console program.

ModelParameters parameters_of(const std::vector<double>& values) {
  if (values.size() != PARAMETER_COUNT) refuse("give the ten parameters of the model");
  ModelParameters p;
  const auto slots = parameter_slots(p);
  for (std::size_t i = 0; i < slots.size(); ++i) *slots[i] = values[i];
  const int beyond = regular_mapper::first_parameter_out_of_range(p);
  if (beyond >= 0) refuse(report::parameter_range_message(beyond, values[static_cast<std::size_t>(beyond)]));
  return p;
}

std::vector<double> values_of(ModelParameters p) {
  std::vector<double> out;
  for (double* slot : parameter_slots(p)) out.push_back(*slot);
  return out;
}

std::vector<double> read_parameters(const std::string& path) {
  ModelParameters p = sample_parameters();
  ParameterFileError error;
  if (!read_parameter_file(path, p, error)) refuse(path + ": " + parameter_file_reason(error));
  return values_of(p);
}

// The title's first line: the programs' for the sample set or a file, and
// the ten numbers (the layout of Input_Values.txt) for a set given here.
std::string regular_title(const std::vector<double>& values, const std::string& source) {
  if (!source.empty() || values == values_of(sample_parameters())) return report::regular_solution_title(source);
  std::string out = "A-B phase diagram, regular-solution model, parameters ";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += (i == 0 ? "" : i % 2 == 0 ? " / " : " ") + format_shortest(values[i]);
  }
  return out;
}

py::dict regular_diagram(const std::vector<double>& values, double from, double to, double step,
                         const std::string& source, unsigned threads) {
  const ModelParameters p = parameters_of(values);
  const TemperatureRange range = range_of(from, to, step);
  PhaseDiagram d;
  {
    py::gil_scoped_release release;
    d = regular_mapper::analytic_phase_diagram(p, range, threads_for(range.count, threads));
  }
  report::DiagramData data = report::regular_solution_data(d, range);
  data.title = {regular_title(values, source), report::range_title(range)};
  py::dict out;
  py::list events;
  for (const Event& e : d.events) {
    std::vector<std::string> names;
    for (std::size_t ph : e.phases) names.emplace_back(phase_name(ph));
    const char* kind = e.kind == EventKind::critical  ? "critical"
                       : is_three_phase(e.kind)       ? "three-phase"
                       : e.kind == EventKind::pure_A  ? "pure A"
                       : e.kind == EventKind::pure_B  ? "pure B"
                       : e.kind == EventKind::congruent ? "congruent"
                                                        : "other";
    events.append(py::make_tuple(kind, e.temperature, names, e.compositions));
  }
  out["events"] = events;
  out["phases"] = std::vector<std::string>{"alpha", "beta"};
  out["table"] = report::format_table(d);
  out["picture"] = picture_data_dict(data);
  return out;
}

py::dict regular_gx(const std::vector<double>& values, double t) {
  const ModelParameters p = parameters_of(values);
  if (!(t > 0.0) || !(t <= MAX_TEMPERATURE)) {
    refuse("T = " + format_shortest(t) + " K: give a temperature above 0 K");
  }
  // The stable tangents of the hull, from the mapper, each with the
  // energies at its ends and the chemical potentials (its values at X = 0
  // and 1).
  const TemperatureMap map = regular_mapper::analytic_temperature_map(p, t);
  py::list tangents;
  for (const Field& f : map.fields) {
    const double gl = gibbs_energy(p, phase_of(f.left_phase), f.left.x, t);
    const double gr = gibbs_energy(p, phase_of(f.right_phase), f.right.x, t);
    tangents.append(py::make_tuple(regular_mapper::region_name(f), std::string(phase_name(f.left_phase)),
                                   std::string(phase_name(f.right_phase)), f.left.x, f.right.x, gl, gr,
                                   gl - f.left.x * f.slope, gl + (1.0 - f.left.x) * f.slope));
  }
  std::vector<double> x, hull;
  std::vector<std::vector<double>> g;
  for_each_grid_composition([&](double c) {
    x.push_back(c);
    const double ga = gibbs_energy(p, Phase::alpha, c, t);
    const double gb = gibbs_energy(p, Phase::beta, c, t);
    g.push_back({ga, gb});
    double h = std::min(ga, gb);
    for (const Field& f : map.fields) {
      if (c >= f.left.x && c <= f.right.x) h = gibbs_energy(p, phase_of(f.left_phase), f.left.x, t) + f.slope * (c - f.left.x);
    }
    hull.push_back(h);
  });
  std::string table;
  write_gx_curve(table, p, t);
  py::dict out;
  out["x"] = array_of(x);
  out["g"] = matrix_of(g, 2);
  out["hull"] = array_of(hull);
  out["compounds"] = py::list();
  out["tangents"] = tangents;
  out["phases"] = std::vector<std::string>{"alpha", "beta"};
  out["table"] = table;
  out["ends"] = py::make_tuple(std::min(evaluate(p.G_alpha_A, t), evaluate(p.G_beta_A, t)),
                               std::min(evaluate(p.G_alpha_B, t), evaluate(p.G_beta_B, t)));
  out["single_phase"] = std::string(phase_name(map.single_phase));
  return out;
}

py::dict regular_tangent(const std::vector<double>& values, double t) {
  const ModelParameters p = parameters_of(values);
  RestartRandom random;  // fresh: the console's first calculation
  const SingleTemperatureResult r = run_single_temperature(p, t, random);
  py::dict out;
  out["solved"] = r.solved;
  out["x1"] = r.solution.x1;
  out["x2"] = r.solution.x2;
  out["iteration"] = r.solution.step_count + 1;
  out["a"] = r.equilibrium_line.a;
  out["b"] = r.equilibrium_line.b;
  out["table"] = r.line_table;
  out["stable"] = true;
  out["reason"] = std::string();
  if (r.solved) {
    const TangentCheck check = check_tangent(p, t, r.solution);
    out["stable"] = check.fault == TangentFault::none;
    out["reason"] = describe_tangent_fault(check);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Databases.

struct DatabaseText {
  std::string path;
  std::string shown;  // the name in messages
  std::string text;
  std::vector<std::string> elements;
  std::vector<std::string> phases;
};

std::shared_ptr<DatabaseText> open_database(const std::string& path) {
  auto db = std::make_shared<DatabaseText>();
  db->path = path;
  db->shown = platform::quote_file_name(path);
  std::string error;
  if (!platform::read_text_file(path, db->text, error)) refuse(db->shown + ": " + error);
  tdb::Database parsed;
  if (!tdb::read_database(db->text, db->shown, parsed, error)) refuse(error);
  for (const tdb::Element& e : parsed.elements) {
    if (e.name == "VA" || e.name == "/-") continue;
    db->elements.push_back(e.written);
  }
  for (const tdb::Phase& p : parsed.phases) db->phases.push_back(p.written);
  return db;
}

class System {
 public:
  System(const std::shared_ptr<DatabaseText>& db, const std::string& a, const std::string& b,
         const std::vector<std::string>& phases)
      : db_(db) {
    calphad::BinarySystem system;
    calphad::LoadError error;
    if (!calphad::load_binary_system(db->text, db->shown, a, b, phases, system, error)) {
      if (error.kind == calphad::LoadError::Kind::unsupported_phase) {
        refuse(error.text + "; leave the phase out with phases=[...]");
      }
      refuse(error.text);
    }
    warnings_ = system.warnings;
    names_.element_a = system.element_a;
    names_.element_b = system.element_b;
    names_.source = db->shown;
    model_ = std::make_unique<general_mapper::CalphadModel>(std::move(system));
    std::string unmappable;
    if (!general_mapper::check_model(*model_, unmappable, names_.element_a, names_.element_b)) {
      refuse(db->shown + ": " + unmappable + " (phases=[...])");
    }
  }

  std::vector<std::string> phase_names() const {
    std::vector<std::string> out;
    for (const auto& p : model_->phases()) out.push_back(p.name);
    return out;
  }
  std::vector<bool> liquids() const {
    std::vector<bool> out;
    for (const auto& p : model_->phases()) out.push_back(p.liquid);
    return out;
  }
  std::vector<bool> compounds() const {
    std::vector<bool> out;
    for (const auto& p : model_->phases()) out.push_back(p.compound);
    return out;
  }
  std::pair<std::string, std::string> elements() const { return {names_.element_a, names_.element_b}; }
  // What the reader assumed where the file strays from the usual form,
  // "FILE:LINE: what" each (the diagram program's warning lines).
  const std::vector<std::string>& warnings() const { return warnings_; }

  // The lowest temperature every phase is defined at.
  double lowest_temperature() const {
    double t = 0.0;
    for (const calphad::BinaryPhase& p : model_->system().phases) t = std::max(t, p.temperature_range().first);
    return t;
  }

  // The highest temperature every phase is defined at.
  double highest_temperature() const {
    double t = MAX_TEMPERATURE;
    for (const calphad::BinaryPhase& p : model_->system().phases) t = std::min(t, p.temperature_range().second);
    return t;
  }

  py::dict diagram(double from, double to, double step, unsigned threads) const {
    const TemperatureRange range = range_of(from, to, step);
    covering(range.from, range.at(range.count - 1), "T");
    PhaseDiagram d;
    {
      py::gil_scoped_release release;
      d = general_mapper::map_phase_diagram(*model_, range, threads_for(range.count, threads));
    }
    if (!d.error.empty()) refuse(db_->shown + ": " + d.error);
    report::DiagramData data = report::database_data(*model_, d, range);
    data.title = {diagram::database_title(names_, db_->path), report::range_title(range)};
    data.x_label = diagram::composition_label(names_, false);
    const auto& info = model_->phases();
    py::dict out;
    py::list events;
    for (const Event& e : d.events) {
      std::vector<std::string> names;
      for (std::size_t p : e.phases) names.push_back(info[p].name);
      events.append(py::make_tuple(event_kind_name(e.kind), e.temperature, names, e.compositions));
    }
    out["events"] = events;
    out["phases"] = phase_names();
    out["table"] = report::format_database_table(*model_, d);
    out["picture"] = picture_data_dict(data);
    return out;
  }

  py::dict gx(double t) const {
    temperature(t);
    covering(t, t, "T");
    const TemperatureMap map = general_mapper::map_temperature(*model_, t);
    if (!map.error.empty()) refuse(db_->shown + ": " + map.error);
    const std::unique_ptr<PhasesAtTemperature> at = model_->at_temperature(t);
    const auto& info = model_->phases();
    std::vector<double> x, hull;
    std::vector<std::vector<double>> g;
    for_each_grid_composition([&](double c) {
      const Composition comp = composition_from_fractions(c, 1.0 - c);
      x.push_back(c);
      std::vector<double> row;
      for (std::size_t p = 0; p < info.size(); ++p) {
        row.push_back(info[p].compound ? std::nan("") : at->at(p, comp.x, comp.y).g);
      }
      g.push_back(std::move(row));
      hull.push_back(general_mapper::hull_gibbs(*model_, *at, map, comp));
    });
    py::list compounds;
    for (std::size_t p = 0; p < info.size(); ++p) {
      if (info[p].compound) compounds.append(py::make_tuple(info[p].name, info[p].compound_x, at->compound_gibbs(p)));
    }
    py::list tangents;
    for (const Field& f : map.fields) {
      tangents.append(py::make_tuple(report::database_region_name(*model_, f), info[f.left_phase].name,
                                     info[f.right_phase].name, f.left.x, f.right.x, f.g_left, f.g_right,
                                     f.mu_A, f.mu_B));
    }
    py::dict out;
    out["x"] = array_of(x);
    out["g"] = matrix_of(g, info.size());
    out["hull"] = array_of(hull);
    out["compounds"] = compounds;
    out["tangents"] = tangents;
    out["phases"] = phase_names();
    out["table"] = report::format_gx_table(*model_, *at, map, names_);
    // The hull at the pure elements, the line the programs draw G against.
    out["ends"] = py::make_tuple(general_mapper::hull_gibbs(*model_, *at, map, composition_from_log_odds(-40.0)),
                                 general_mapper::hull_gibbs(*model_, *at, map, composition_from_log_odds(40.0)));
    out["single_phase"] = info[map.single_phase].name;
    return out;
  }

  py::dict equilibrium(double t, double x) const {
    temperature(t);
    composition(x);
    covering(t, t, "T");
    const solidification::PointEquilibrium e = solidification::point_equilibrium(*model_, t, x);
    if (!e.error.empty()) refuse(db_->shown + ": " + e.error);
    const auto& info = model_->phases();
    py::list phases;
    for (const PhaseAmount& p : e.phases) phases.append(py::make_tuple(info[p.phase].name, p.x, p.amount));
    py::dict out;
    out["temperature"] = t;
    out["x"] = x;
    out["phases"] = phases;
    out["mu"] = py::make_tuple(e.mu_a, e.mu_b);
    out["activity"] = py::make_tuple(e.activity_a, e.activity_b);
    out["reference"] = py::make_tuple(info[e.reference_a].name, info[e.reference_b].name);
    out["gas_constant"] = model_->gas_constant();
    return out;
  }

  py::dict step(double x, double from, double to, double step, unsigned threads) const {
    composition(x);
    const TemperatureRange range = range_of(from, to, step);
    covering(range.from, range.at(range.count - 1), "T");
    solidification::PropertyDiagram s;
    {
      py::gil_scoped_release release;
      s = solidification::property_diagram(*model_, x, range, threads_for(range.count, threads));
    }
    if (!s.error.empty()) refuse(db_->shown + ": " + s.error);
    return step_dict(s);
  }

  py::dict scheil(double x, double start, double step, double end) const {
    composition(x);
    covering(end, start, "T");
    solidification::ScheilPath path;
    {
      py::gil_scoped_release release;
      path = solidification::scheil_path(*model_, x, start, step, end);
    }
    if (!path.error.empty()) refuse(db_->shown + ": " + path.error);
    const auto& info = model_->phases();
    std::vector<double> t, fs, xl, xs;
    std::vector<std::string> solid;
    for (const solidification::ScheilRow& r : path.rows) {
      t.push_back(r.temperature);
      fs.push_back(r.solid_fraction);
      xl.push_back(r.liquid_x);
      xs.push_back(r.solid_x);
      solid.push_back(std::isnan(r.solid_x) ? std::string() : info[r.solid_phase].name);
    }
    py::dict out;
    out["temperature"] = array_of(t);
    out["solid_fraction"] = array_of(fs);
    out["liquid_x"] = array_of(xl);
    out["solid_phase"] = solid;
    out["solid_x"] = array_of(xs);
    out["liquidus"] = path.liquidus;
    out["ended"] = path.ended;
    out["end_temperature"] = path.end_temperature;
    out["end_liquid_x"] = path.end_liquid_x;
    out["end_fraction"] = path.end_fraction;
    out["end_kind"] = path.end_named ? std::string(event_kind_name(path.end_kind)) : std::string();
    std::vector<std::string> formed;
    for (std::size_t p : path.end_phases) formed.push_back(info[p].name);
    out["end_phases"] = formed;
    out["table"] = report::format_scheil_table(*model_, path);
    return out;
  }

 private:
  void temperature(double t) const {
    if (!(t > 0.0) || !(t <= MAX_TEMPERATURE)) {
      refuse("T = " + format_shortest(t) + " K: give a temperature above 0 K and at most " +
             format_shortest(MAX_TEMPERATURE) + " K");
    }
  }
  static void composition(double x) {
    if (!(x > 0.0 && x < 1.0)) refuse("X = " + format_shortest(x) + ": give X(B) between 0 and 1");
  }
  void covering(double low, double high, const char* what) const {
    std::string error;
    if (!model_->covers(low, high, error)) refuse(db_->shown + ": " + error + " (" + what + ")");
  }

  py::dict step_dict(const solidification::PropertyDiagram& s) const {
    const auto& info = model_->phases();
    std::vector<double> t;
    std::vector<std::vector<double>> amount, comp;
    for (const solidification::PropertyRow& r : s.rows) {
      t.push_back(r.temperature);
      amount.push_back(r.amount);
      comp.push_back(r.composition);
    }
    std::vector<double> ct;
    std::vector<std::vector<double>> camount;
    for (const solidification::PropertyRow& r : solidification::rows_with_changes(s)) {
      ct.push_back(r.temperature);
      camount.push_back(r.amount);
    }
    py::list changes;
    for (const solidification::PhaseChange& c : s.changes) {
      std::vector<std::string> below, above;
      for (std::size_t p : c.below) below.push_back(info[p].name);
      for (std::size_t p : c.above) above.push_back(info[p].name);
      changes.append(py::make_tuple(c.temperature, below, above,
                                    c.invariant ? std::string(event_kind_name(c.kind)) : std::string()));
    }
    py::dict out;
    out["temperature"] = array_of(t);
    out["amount"] = matrix_of(amount, info.size());
    out["composition"] = matrix_of(comp, info.size());
    out["curve_temperature"] = array_of(ct);
    out["curve_amount"] = matrix_of(camount, info.size());
    out["changes"] = changes;
    out["phases"] = phase_names();
    std::vector<std::string> liquid_names;
    for (const auto& p : info) {
      if (p.liquid) liquid_names.push_back(p.name);
    }
    out["liquids"] = liquid_names;
    out["table"] = report::format_step_table(*model_, s);
    return out;
  }

  std::shared_ptr<DatabaseText> db_;
  std::vector<std::string> warnings_;
  std::unique_ptr<general_mapper::CalphadModel> model_;
  report::SystemNames names_;
};

}  // namespace

PYBIND11_MODULE(_engine, m) {
  m.doc() = "The binary-alloy engine: readers, models, mappers and equilibria (see the binary_alloy package)";
  py::register_exception<EngineError>(m, "EngineError", PyExc_ValueError);

  py::class_<DatabaseText, std::shared_ptr<DatabaseText>>(m, "DatabaseText")
      .def_readonly("path", &DatabaseText::path)
      .def_readonly("elements", &DatabaseText::elements)
      .def_readonly("phases", &DatabaseText::phases);
  m.def("open_database", &open_database, py::arg("path"));

  py::class_<System>(m, "System")
      .def(py::init<const std::shared_ptr<DatabaseText>&, const std::string&, const std::string&,
                    const std::vector<std::string>&>())
      .def_property_readonly("phases", &System::phase_names)
      .def_property_readonly("liquids", &System::liquids)
      .def_property_readonly("compounds", &System::compounds)
      .def_property_readonly("elements", &System::elements)
      .def_property_readonly("warnings", &System::warnings)
      .def_property_readonly("highest_temperature", &System::highest_temperature)
      .def_property_readonly("lowest_temperature", &System::lowest_temperature)
      .def("diagram", &System::diagram)
      .def("gx", &System::gx)
      .def("equilibrium", &System::equilibrium)
      .def("step", &System::step)
      .def("scheil", &System::scheil);

  m.def("sample_parameters", [] { return values_of(sample_parameters()); });
  m.def("parameter_names", [] {
    std::vector<std::string> out;
    for (std::string_view n : PARAMETER_NAMES) out.emplace_back(n);
    return out;
  });
  m.def("read_parameters", &read_parameters);
  m.def("check_parameters", [](const std::vector<double>& v) { parameters_of(v); });
  m.def("regular_diagram", &regular_diagram);
  m.def("regular_gx", &regular_gx);
  m.def("regular_tangent", &regular_tangent);
  m.def("diagram_layout", &diagram_layout);
  m.def("table_columns", [](const py::dict& picture) { return columns_of(picture_data_from(picture)); });
  m.def("gas_constant", [] { return GAS_CONSTANT; });
}
