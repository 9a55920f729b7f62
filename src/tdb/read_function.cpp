// FUNCTION name body, and the piecewise body that functions and parameters
// share: lowest-temperature expr ; T Y expr ; ... T N [reference].
#include "tdb/reader_impl.hpp"

namespace alloy::tdb::detail {

bool Reader::read_piecewise(Cursor& cursor, const std::string& label, Piecewise& out) {
  out = Piecewise{};
  out.line = cursor.line();
  cursor.skip_blanks();
  // ",," in place of a limit stands for the one TEMPERATURE_LIMITS gives.
  if (cursor.take_all(',')) {
    out.low = default_low_;
  } else {
    const std::string_view low = cursor.until(";");
    if (!parse_temperature(low, out.low)) {
      if (low.empty()) return fail(cursor.line(), label + ": the lowest temperature is missing");
      return fail(cursor.line(), label + ": '" + printable(low) + "' is not a temperature");
    }
  }
  double previous = out.low;
  for (;;) {
    Range range;
    ExpressionParser parser(cursor.text(), cursor.pos(), cursor.line());
    ParseFailure failure;
    if (!parser.parse(range.expression, failure)) return fail(failure.line, label + ": " + failure.reason);
    cursor.set(parser.position() + 1, parser.line());  // past the ';'
    cursor.skip_blanks();
    const int high_line = cursor.line();
    if (cursor.take_all(',')) {
      range.high = default_high_;
    } else {
      const std::string_view high = cursor.until(",;");
      if (high.empty()) return fail(high_line, label + ": the upper temperature of a range is missing");
      // "6000N" is not accepted: the limit and the Y/N are separate words.
      if (!parse_temperature(high, range.high)) {
        return fail(high_line, label + ": '" + printable(high) + "' is not a temperature");
      }
    }
    if (!(range.high > previous)) {
      return fail(high_line, label + ": range ends at " + format_number(range.high) + " K, not above its start at " +
                                 format_number(previous) + " K");
    }
    previous = range.high;
    out.ranges.push_back(std::move(range));
    const std::string_view flag = cursor.word();
    if (flag == "Y" || flag == "y") continue;
    if (flag == "N" || flag == "n") break;
    if (flag.empty()) return fail(cursor.line(), label + ": Y or N missing after " + format_number(previous) + " K");
    return fail(cursor.line(), label + ": expected Y or N after " + format_number(previous) + " K, found '" +
                                   printable(flag) + "'");
  }
  // An optional reference, then the end of the command.
  if (!cursor.at_end()) cursor.word();
  if (!cursor.at_end()) {
    const int line = cursor.line();
    return fail(line, label + ": unexpected '" + printable(cursor.word()) + "' after its last range ('!' missing?)");
  }
  return true;
}

bool Reader::read_function(Cursor& cursor, const RawCommand& command) {
  const std::string_view name = cursor.word();
  if (name.empty()) return fail(command.line, "FUNCTION needs a name");
  if (!check_name(command.line, "FUNCTION", name)) return false;
  if (!check_count(command.line, db_.functions.size(), Limits::functions, "functions")) return false;
  Function f;
  f.name = upper_string(name);
  if (!f.name.empty() && f.name.back() == '#') f.name.pop_back();
  f.line = command.line;
  const std::string label = "FUNCTION " + printable(name);
  if (!check_not_swallowing(command, label)) return false;
  if (!read_piecewise(cursor, label, f.body)) return false;
  if (!add_name(function_index_, f.name, db_.functions, command.line, label, "defined")) return false;
  db_.functions.push_back(std::move(f));
  return true;
}

}  // namespace alloy::tdb::detail
