#include "diagram_records/figure_names.hpp"

namespace alloy {
namespace {

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// "text" in double quotes.
std::string quoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '"';
  s += text;
  s += '"';
  return s;
}

}  // namespace

std::string element_symbol(std::string_view written) {
  std::string s(written);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = i == 0 ? upper(s[i]) : lower(s[i]);
  return s;
}

std::string system_name(std::string_view a, std::string_view b) {
  return element_symbol(a) + "\xe2\x80\x93" + element_symbol(b);
}

std::string two_phase_field_name(const std::string& left, const std::string& right) {
  if (left == right) return left + "' + " + right + "''";
  return left + " + " + right;
}

bool parse_phase_labels(std::string_view text, std::vector<PhaseLabel>& labels, std::string& error) {
  labels.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view pair = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const std::size_t equals = pair.find('=');
    if (equals == std::string_view::npos) {
      error = quoted(trimmed(pair)) + " is not PHASE=NAME";
      return false;
    }
    PhaseLabel label{std::string(trimmed(pair.substr(0, equals))), std::string(trimmed(pair.substr(equals + 1)))};
    if (label.phase.empty()) {
      error = quoted(trimmed(pair)) + " names no phase";
      return false;
    }
    if (label.label.empty()) {
      error = label.phase + " is given an empty name";
      return false;
    }
    for (const PhaseLabel& other : labels) {
      if (same_name(other.phase, label.phase)) {
        error = label.phase + " is named twice";
        return false;
      }
    }
    labels.push_back(std::move(label));
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool apply_phase_labels(const std::vector<PhaseLabel>& labels, const std::vector<std::string>& phases,
                        std::vector<std::string>& shown, std::string& error) {
  shown = phases;
  for (const PhaseLabel& label : labels) {
    bool found = false;
    for (std::size_t p = 0; p < phases.size(); ++p) {
      if (!same_name(phases[p], label.phase)) continue;
      shown[p] = label.label;
      found = true;
    }
    if (!found) {
      std::string list;
      for (const std::string& p : phases) list += (list.empty() ? "" : ", ") + p;
      error = label.phase + " is not a phase of the diagram (" + list + ")";
      return false;
    }
  }
  return true;
}

double weight_fraction(double x, double mass_a, double mass_b) {
  const double b = x * mass_b;
  return b / (b + (1.0 - x) * mass_a);
}

}  // namespace alloy
