// PHASE name type-codes sublattices ratios... and CONSTITUENT name :list:...:
// (constituents are attached to their phase once the whole file is read, so
// that CONSTITUENT may come before PHASE).
#include "tdb/reader_impl.hpp"

namespace alloy::tdb::detail {

bool Reader::read_phase(Cursor& cursor, const RawCommand& command) {
  if (!check_not_swallowing(command, "PHASE")) return false;
  std::vector<std::string_view> w;
  while (!cursor.at_end()) {
    if (cursor.peek() == '>') break;  // a description follows
    w.push_back(cursor.word());
  }
  if (w.empty()) return fail(command.line, "PHASE needs a name");
  Phase p;
  const std::string_view full = w[0];
  const std::size_t colon = full.find(':');
  p.written = std::string(full.substr(0, colon));
  p.name = upper_string(p.written);
  if (colon != std::string_view::npos) p.suffix = upper_string(full.substr(colon + 1));
  p.line = command.line;
  const std::string label = "PHASE " + printable(p.written);
  if (p.name.empty()) return fail(command.line, "PHASE needs a name");
  if (!check_name(command.line, "PHASE", p.written)) return false;
  if (!check_count(command.line, db_.phases.size(), Limits::phases, "phases")) return false;
  // PHASE NAME CODES N RATIO... (the type codes may be left out).
  std::size_t i = 1;
  int count = 0;
  if (w.size() >= 2 && parse_integer(w[1], count) && w.size() == 2 + static_cast<std::size_t>(count)) {
    i = 1;
  } else {
    if (w.size() < 2) return fail(command.line, label + ": type codes and sublattices missing");
    p.type_codes = std::string(w[1]);
    i = 2;
  }
  if (i >= w.size()) return fail(command.line, label + ": the number of sublattices is missing");
  if (!parse_integer(w[i], count) || count < 1 || count > 20) {
    return fail(command.line, label + ": '" + printable(w[i]) + "' is not a number of sublattices");
  }
  ++i;
  if (w.size() - i != static_cast<std::size_t>(count)) {
    return fail(command.line, label + ": " + std::to_string(count) + " sublattices but " +
                                  std::to_string(w.size() - i) + " site ratios" +
                                  (w.size() - i > static_cast<std::size_t>(count) ? " ('!' missing?)" : ""));
  }
  for (; i < w.size(); ++i) {
    double ratio = 0;
    if (!parse_real(w[i], ratio) || !(ratio > 0)) {
      return fail(command.line, label + ": '" + printable(w[i]) + "' is not a site ratio");
    }
    p.site_ratios.push_back(ratio);
  }
  if (!add_name(phase_index_, p.name, db_.phases, command.line, label, "declared")) return false;
  db_.phases.push_back(std::move(p));
  return true;
}

bool Reader::read_constituent(Cursor& cursor, const RawCommand& command) {
  if (!check_not_swallowing(command, "CONSTITUENT")) return false;
  cursor.skip_blanks();
  // The name, with or without its suffix (LIQUID:L), then ':' opens the list.
  std::string_view name = cursor.until(":");
  if (name.empty()) return fail(command.line, "CONSTITUENT needs a phase name");
  const std::string label = "CONSTITUENT " + printable(name);
  if (!check_name(command.line, "CONSTITUENT", name.substr(0, name.find(':')))) return false;
  std::size_t count = 0;
  {
    // A one-word suffix right after the name: NAME:X followed by a blank.
    const std::size_t save = cursor.pos();
    const int save_line = cursor.line();
    if (cursor.peek() == ':') {
      const std::string_view text = cursor.text();
      std::size_t j = save + 1;
      while (j < text.size() && (is_letter(text[j]) || is_digit(text[j]))) ++j;
      if (j > save + 1 && j < text.size() && is_blank(text[j])) {
        std::size_t k = j;
        while (k < text.size() && is_blank(text[k])) ++k;
        if (k < text.size() && text[k] == ':') cursor.set(j, save_line);
      }
    }
  }
  if (!cursor.take(':')) return fail(cursor.line(), label + ": ':' expected before the constituents");
  std::vector<std::vector<std::string>> sublattices;
  std::vector<std::string> current;
  const auto unended = [&] { return fail(cursor.line(), label + ": the list of constituents does not end with ':'"); };
  for (;;) {
    cursor.skip_blanks();
    if (cursor.pos() >= cursor.text().size()) return unended();
    const std::string_view item = cursor.until(",:>");
    if (item.empty()) {
      const char c = cursor.peek();
      if (c == ':' && current.empty()) return fail(cursor.line(), label + ": a sublattice without constituents");
      if (c == ',') return fail(cursor.line(), label + ": a constituent is missing before ','");
      if (c != ':') {
        return fail(cursor.line(), label + ": unexpected '" + printable(std::string_view(&cursor.text()[cursor.pos()], 1)) +
                                       "' in the constituents");
      }
    } else {
      if (!check_name(cursor.line(), label.c_str(), item)) return false;
      if (!check_count(cursor.line(), count++, Limits::constituents, "constituents in one phase")) return false;
      std::string constituent = upper_string(item);
      while (!constituent.empty() && constituent.back() == '%') constituent.pop_back();
      if (constituent.empty()) return fail(cursor.line(), label + ": '%' without a constituent");
      current.push_back(constituent);
    }
    if (cursor.take(',')) continue;
    if (cursor.take(':')) {
      sublattices.push_back(std::move(current));
      current.clear();
      cursor.skip_blanks();
      if (cursor.pos() >= cursor.text().size() || cursor.peek() == '>') break;
      continue;
    }
    if (cursor.pos() >= cursor.text().size()) return unended();
    // Constituents separated by blanks alone, as another dialect writes them.
    if (!item.empty() && (is_letter(cursor.peek()) || is_digit(cursor.peek()))) continue;
    return fail(cursor.line(), label + ": ',' or ':' expected after " + printable(item) + " ('!' missing?)");
  }
  std::string phase = upper_string(name);
  strip_phase_suffix(phase);
  const auto seen = constituent_line_.find(phase);
  if (seen != constituent_line_.end()) {
    return fail(command.line, label + ": the constituents of this phase are already given at line " +
                                  std::to_string(seen->second));
  }
  constituent_line_[phase] = command.line;
  pending_constituents_.emplace_back(phase, std::move(sublattices));
  pending_constituent_lines_.push_back(command.line);
  return true;
}

}  // namespace alloy::tdb::detail
