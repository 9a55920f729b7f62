// TYPE_DEFINITION code GES|SEQ ... and TEMPERATURE_LIMITS low high.
#include "tdb/keywords.hpp"
#include "tdb/reader_impl.hpp"

namespace alloy::tdb::detail {

bool Reader::read_type_definition(Cursor& cursor, const RawCommand& command) {
  if (!check_not_swallowing(command, "TYPE_DEFINITION")) return false;
  if (!check_count(command.line, db_.type_definitions.size(), Limits::type_definitions, "type definitions")) {
    return false;
  }
  std::vector<std::string_view> w = words(cursor);
  if (!w.empty() && w.back().size() > 1 && w.back().back() == ',') {
    w.back().remove_suffix(1);
    warn(command.line, "TYPE_DEFINITION: the ',' before '!' taken as nothing");
  } else if (w.size() > 1 && w.back() == ",") {
    w.pop_back();
    warn(command.line, "TYPE_DEFINITION: the ',' before '!' taken as nothing");
  }
  if (w.empty() || w[0].size() != 1) {
    return fail(command.line, "TYPE_DEFINITION needs a one-character type code");
  }
  const std::string label = "TYPE_DEFINITION " + printable(w[0]);
  TypeDefinition t;
  t.code = w[0][0];
  t.line = command.line;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (i > 0) t.text += ' ';
    t.text += w[i];
  }
  if (w.size() < 2) return fail(command.line, label + ": GES or SEQ expected");
  const std::string kind = upper_string(w[1]);
  if (kind == "SEQ" || kind == "SEQ*") {
    if (w.size() > 3) return fail(command.line, label + " SEQ: too many values ('!' missing?)");
    t.carries_model = false;
    db_.type_definitions.push_back(std::move(t));
    return true;
  }
  t.carries_model = true;
  if (kind != "GES") {
    t.amendment = kind;
    db_.type_definitions.push_back(std::move(t));
    return true;
  }
  if (w.size() >= 3 && abbreviates(w[2], "AMEND_PHASE_DESCRIPTION")) {
    t.amends_phase = true;
    if (w.size() < 5) {
      return fail(command.line, label + ": AMEND_PHASE_DESCRIPTION needs a phase and what to amend");
    }
    t.target = upper_string(w[3]);
    const std::size_t colon = t.target.find(':');
    if (colon != std::string::npos && colon > 0) t.target.resize(colon);
    t.amendment = upper_string(w[4]);
    if (abbreviates(w[4], "MAGNETIC")) {
      t.magnetic = true;
      t.amendment = "MAGNETIC";
      if (w.size() != 7 || !parse_real(w[5], t.afm_factor) || !parse_real(w[6], t.structure_factor)) {
        return fail(command.line, label + ": MAGNETIC needs two numbers, the antiferromagnetic factor and p");
      }
    } else if (abbreviates(w[4], "DISORDERED_PART") || abbreviates(w[4], "DISORDER_PART") ||
               abbreviates(w[4], "NEVER_DISORDER")) {
      // DIS_PART PHASE,,, or DIS_PART PHASE ,,,NEVER: the name, then the
      // answers to the questions that follow it, separated by commas.
      t.never_disorders = abbreviates(w[4], "NEVER_DISORDER");
      std::string rest;
      for (std::size_t i = 5; i < w.size(); ++i) rest += std::string(w[i]) + ",";
      std::vector<std::string> fields{""};
      for (char c : rest) {
        if (c == ',') {
          fields.emplace_back();
        } else {
          fields.back() += c;
        }
      }
      t.disordered_phase = upper_string(fields.front());
      const std::size_t suffix = t.disordered_phase.find(':');
      if (suffix != std::string::npos && suffix > 0) t.disordered_phase.resize(suffix);
      for (std::size_t i = 1; i < fields.size(); ++i) {
        if (abbreviates(fields[i], "NEVER")) t.never_disorders = true;
      }
      if (t.disordered_phase.empty()) {
        return fail(command.line, label + ": " + t.amendment + " needs the name of the disordered phase");
      }
    }
  } else if (w.size() >= 3) {
    t.amendment = upper_string(w[2]);
  }
  db_.type_definitions.push_back(std::move(t));
  return true;
}

void Reader::read_temperature_limits(Cursor& cursor) {
  const std::vector<std::string_view> w = words(cursor);
  double low = 0, high = 0;
  if (w.size() == 2 && parse_real(w[0], low) && parse_real(w[1], high) && low < high) {
    default_low_ = low;
    default_high_ = high;
  }
}

}  // namespace alloy::tdb::detail
