// PARAMETER TYPE(PHASE,CONSTITUENTS;ORDER) body.
#include <algorithm>

#include "tdb/reader_impl.hpp"

namespace alloy::tdb::detail {

bool Reader::read_parameter(Cursor& cursor, const RawCommand& command) {
  cursor.skip_blanks();
  if (!check_count(command.line, db_.parameters.size(), Limits::parameters, "parameters")) return false;
  Parameter p;
  p.line = command.line;
  const std::string_view text = cursor.text();
  const std::size_t start = cursor.pos();
  const std::size_t open = text.find('(', start);
  const std::size_t close = open == std::string_view::npos ? open : text.find(')', open);
  if (open == std::string_view::npos || close == std::string_view::npos) {
    return fail(command.line, "PARAMETER " + printable(cursor.word()) + ": expected TYPE(PHASE,CONSTITUENTS;ORDER)");
  }
  // Blanks between two constituents separate them, as another dialect writes.
  std::string designator;
  bool blank = false;
  const auto name_char = [](char c) { return is_letter(c) || is_digit(c) || c == '_' || c == '%' || c == '*'; };
  for (std::size_t i = start; i <= close; ++i) {
    if (is_blank(text[i])) {
      blank = true;
      continue;
    }
    if (blank && !designator.empty() && designator.find(',') != std::string::npos && name_char(designator.back()) &&
        name_char(text[i])) {
      designator += ',';
    }
    blank = false;
    designator += text[i];
  }
  const std::string label = "PARAMETER " + printable(designator);
  const std::string_view type = std::string_view(designator).substr(0, designator.find('('));
  if (type.empty()) return fail(command.line, label + ": the parameter type is missing");
  for (char c : type) {
    if (!(is_letter(c) || is_digit(c) || c == '_' || c == '&')) {
      return fail(command.line, label + ": '" + printable(type) + "' is not a parameter type");
    }
  }
  p.type = upper_string(type);
  // A mobility may name its species after the type: MQ&FE(FCC_A1,...).
  if (const std::size_t amp = p.type.find('&'); amp != std::string::npos && amp > 0) p.type.resize(amp);
  std::string_view inside = std::string_view(designator).substr(type.size() + 1);
  inside.remove_suffix(1);  // ')'
  const std::size_t comma = inside.find(',');
  if (comma == std::string_view::npos || comma == 0) {
    return fail(command.line, label + ": expected the phase, ',' and the constituents");
  }
  if (!check_name(command.line, label.c_str(), inside.substr(0, inside.substr(0, comma).find(':')))) return false;
  p.phase = upper_string(inside.substr(0, comma));
  strip_phase_suffix(p.phase);
  // A mobility names the phase and its species: MQ(FCC_A1&FE,...).
  if (const std::size_t amp = p.phase.find('&'); amp != std::string::npos && amp > 0) p.phase.resize(amp);
  std::string_view array = inside.substr(comma + 1);
  const std::size_t semicolon = array.find(';');
  if (semicolon != std::string_view::npos) {
    if (!parse_integer(array.substr(semicolon + 1), p.order) || p.order > 100) {
      return fail(command.line, label + ": '" + printable(array.substr(semicolon + 1)) + "' is not an order");
    }
    array = array.substr(0, semicolon);
  }
  std::vector<std::string> sublattice;
  std::string constituent;
  for (std::size_t i = 0; i <= array.size(); ++i) {
    const char c = i < array.size() ? array[i] : ':';
    if (c == ',' || c == ':') {
      if (constituent.empty()) return fail(command.line, label + ": a constituent is missing");
      if (!check_name(command.line, label.c_str(), constituent)) return false;
      sublattice.push_back(constituent);
      constituent.clear();
      if (c == ':') {
        p.constituents.push_back(std::move(sublattice));
        sublattice.clear();
      }
    } else {
      constituent += upper(c);
    }
  }
  p.text = designator;
  cursor.set(close + 1, cursor.line() + static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(start),
                                                                     text.begin() + static_cast<std::ptrdiff_t>(close), '\n')));
  if (!check_not_swallowing(command, label)) return false;
  if (!read_piecewise(cursor, label, p.body)) return false;
  db_.parameters.push_back(std::move(p));
  return true;
}

}  // namespace alloy::tdb::detail
