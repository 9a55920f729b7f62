#include "database.hpp"

#include <algorithm>
#include <utility>

#include "calphad/binary_system.hpp"
#include "report/database_text.hpp"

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
                   std::unique_ptr<general_mapper::CalphadModel>& out, std::string& error) {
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
  auto model = std::make_unique<general_mapper::CalphadModel>(std::move(system));
  if (!general_mapper::check_model(*model, error, model->system().element_a, model->system().element_b)) {
    error = file_name + ": " + error;
    return false;
  }
  out = std::move(model);
  return true;
}

const TemperatureMap& MapCache::at(double t) {
  const auto kept = maps_.find(t);
  if (kept != maps_.end()) return kept->second;
  if (maps_.size() >= MAX_KEPT) maps_.clear();
  return maps_.emplace(t, general_mapper::map_temperature(model_, t)).first->second;
}

void MapCache::map_rows(const TemperatureRange& range, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end && i < range.count; ++i) at(range.at(i));
}

PhaseDiagram MapCache::diagram(const TemperatureRange& range, std::size_t stride) {
  std::vector<TemperatureMap> rows;
  if (range.count > 0) {
    for (std::size_t i = 0; i + 1 < range.count; i += std::max<std::size_t>(stride, 1)) rows.push_back(at(range.at(i)));
    rows.push_back(at(range.at(range.count - 1)));
  }
  return general_mapper::diagram_of_rows(model_, std::move(rows));
}

NamedLever named_lever_rule(const BinaryModel& model, const TemperatureMap& map, double x) {
  NamedLever out;
  out.parts = lever_rule(map, x);
  const std::size_t k = field_holding(map, x);
  out.field = k < map.fields.size() ? report::database_region_name(model, map.fields[k]) : model.phases()[out.parts[0].phase].name;
  return out;
}

std::vector<double> pack_database_rows(const PhaseDiagram& d) {
  std::vector<double> out;
  out.reserve(d.rows.size() * 7);
  for (const TemperatureMap& row : d.rows) {
    out.push_back(row.temperature);
    out.push_back(static_cast<double>(row.fields.size()));
    out.push_back(static_cast<double>(row.single_phase));
    for (const Field& f : row.fields) {
      out.push_back(static_cast<double>(f.left_phase));
      out.push_back(static_cast<double>(f.right_phase));
      out.push_back(f.left.x);
      out.push_back(f.right.x);
    }
  }
  return out;
}

}  // namespace alloy::web
