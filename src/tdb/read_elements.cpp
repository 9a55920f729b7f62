// ELEMENT name reference-phase [mass H298-H0 S298] and SPECIES name formula.
#include "tdb/reader_impl.hpp"

namespace alloy::tdb::detail {

bool Reader::read_element(Cursor& cursor, const RawCommand& command) {
  if (!check_not_swallowing(command, "ELEMENT")) return false;
  const std::vector<std::string_view> w = words(cursor);
  if (w.size() < 2) return fail(command.line, "ELEMENT needs a name and a reference phase");
  if (w.size() > 5) {
    return fail(command.line, "ELEMENT " + printable(w[0]) + ": too many values ('!' missing?)");
  }
  Element e;
  for (std::size_t i = 2; i < w.size(); ++i) {
    double v = 0;
    if (!parse_real(w[i], v)) {
      return fail(command.line, "ELEMENT " + printable(w[0]) + ": '" + printable(w[i]) + "' is not a number");
    }
    if (i == 2) e.mass = v;
  }
  if (!check_name(command.line, "ELEMENT", w[0])) return false;
  if (!check_count(command.line, db_.elements.size(), Limits::elements, "elements")) return false;
  e.written = std::string(w[0]);
  e.name = upper_string(w[0]);
  e.reference_phase = upper_string(w[1]);
  e.line = command.line;
  if (!add_name(element_index_, e.name, db_.elements, command.line, "element " + printable(e.written), "declared")) {
    return false;
  }
  db_.elements.push_back(std::move(e));
  return true;
}

bool Reader::read_species(Cursor& cursor, const RawCommand& command) {
  if (!check_not_swallowing(command, "SPECIES")) return false;
  const std::vector<std::string_view> w = words(cursor);
  if (w.size() < 2) return fail(command.line, "SPECIES needs a name and a formula");
  if (w.size() > 3) return fail(command.line, "SPECIES " + printable(w[0]) + ": too many values ('!' missing?)");
  if (!check_name(command.line, "SPECIES", w[0])) return false;
  if (!check_count(command.line, db_.species.size(), Limits::elements, "species")) return false;
  db_.species.push_back({upper_string(w[0]), upper_string(w[1]), command.line});
  return true;
}

}  // namespace alloy::tdb::detail
