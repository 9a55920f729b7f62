#include "database.hpp"

#include <utility>

#include "calphad/binary_system.hpp"

namespace alloy::web {
namespace {

std::string trimmed(const std::string& s) {
  std::size_t a = 0;
  std::size_t b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  return s.substr(a, b - a);
}

}  // namespace

bool load_database(const std::string& file_name, const std::string& text, const std::string& a,
                   const std::string& b, const std::string& phases,
                   std::unique_ptr<hullmap::CalphadModel>& out, std::string& error) {
  const std::string element_a = trimmed(a);
  const std::string element_b = trimmed(b);
  if (element_a.empty() || element_b.empty()) {
    error = "Components: give both elements, A and B (X(B) is mapped)";
    return false;
  }
  std::vector<std::string> names;
  if (!trimmed(phases).empty()) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = phases.find(',', start);
      const std::string name = trimmed(phases.substr(start, comma - start));
      if (name.empty()) {
        error = "Phases: an empty phase name in \"" + phases + "\"";
        return false;
      }
      names.push_back(name);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  calphad::BinarySystem system;
  calphad::LoadError load_error;
  if (!calphad::load_binary_system(text, file_name, element_a, element_b, names, system, load_error)) {
    error = load_error.text;
    // The phases are typed into a field here.
    if (load_error.kind == calphad::LoadError::Kind::unsupported_phase) error += "; leave the phase out in the Phases field";
    return false;
  }
  auto model = std::make_unique<hullmap::CalphadModel>(std::move(system));
  if (!hullmap::check_model(*model, error, model->system().element_a, model->system().element_b)) {
    error = file_name + ": " + error;
    return false;
  }
  out = std::move(model);
  return true;
}

std::string field_name(const hullmap::BinaryModel& model, const hullmap::Field& field) {
  return model.phases()[field.left_phase].name + "+" + model.phases()[field.right_phase].name;
}

DatabaseLever database_lever_rule(const hullmap::BinaryModel& model, const hullmap::TemperatureMap& map,
                                  double x) {
  DatabaseLever out;
  std::size_t k = 0;
  for (; k < map.fields.size(); ++k) {
    const hullmap::Field& f = map.fields[k];
    if (x < f.left.x) break;
    if (x <= f.right.x) {
      const double width = f.right.x - f.left.x;
      out.field = field_name(model, f);
      out.parts.push_back({f.left_phase, f.left.x, (f.right.x - x) / width});
      out.parts.push_back({f.right_phase, f.right.x, (x - f.left.x) / width});
      return out;
    }
  }
  // Region k lies left of field k, or right of the last field.
  const std::size_t phase = hullmap::assemblage(map)[k];
  out.field = model.phases()[phase].name;
  out.parts.push_back({phase, x, 1.0});
  return out;
}

std::vector<double> pack_database_rows(const hullmap::PhaseDiagram& d) {
  std::vector<double> out;
  out.reserve(d.rows.size() * 7);
  for (const hullmap::TemperatureMap& row : d.rows) {
    out.push_back(row.temperature);
    out.push_back(static_cast<double>(row.fields.size()));
    out.push_back(static_cast<double>(row.single_phase));
    for (const hullmap::Field& f : row.fields) {
      out.push_back(static_cast<double>(f.left_phase));
      out.push_back(static_cast<double>(f.right_phase));
      out.push_back(f.left.x);
      out.push_back(f.right.x);
    }
  }
  return out;
}

}  // namespace alloy::web
