#include "tdb/reader.hpp"

#include <utility>

#include "tdb/keywords.hpp"
#include "tdb/reader_impl.hpp"

namespace alloy::tdb {

namespace detail {

bool Reader::check_not_swallowing(const RawCommand& command, const std::string& label) {
  std::string_view word;
  int line = 0;
  if (!find_swallowed_command(command, word, line)) return true;
  return fail(line, std::string(word) + " starts inside " + label + " (line " + std::to_string(command.line) +
                        "): '!' missing before it");
}

bool Reader::check_name(int line, const char* what, std::string_view name) {
  if (name.size() <= Limits::name_bytes) return true;
  return fail(line, std::string(what) + " " + printable(name) + ": the name is longer than " +
                        std::to_string(Limits::name_bytes) + " bytes (the limit)");
}

bool Reader::check_count(int line, std::size_t count, std::size_t limit, const char* what) {
  if (count < limit) return true;
  return fail(line, "more than " + std::to_string(limit) + " " + what + " (the limit)");
}

bool Reader::run_command(const RawCommand& command, bool last_unended, int previous_line) {
  Cursor cursor(command.text, command.line);
  const std::string_view first = cursor.word();
  const std::vector<const Keyword*> found = matching_commands(first);
  if (found.empty() && previous_line > 0 && !first.empty() && !is_letter(first[0])) {
    // Marks left after a '!' on its line (crtiv_ghosh.tdb has '!"'), with a
    // command on the lines after them: the marks are skipped, as pycalphad,
    // which ships that file among its test databases, reads it.  Anything
    // else out of place is an error.
    const std::size_t end_of_line = command.text.find('\n');
    const std::string_view marks = std::string_view(command.text).substr(0, end_of_line);
    bool only_marks = end_of_line != std::string::npos;
    for (char c : marks) only_marks = only_marks && !is_letter(c) && !(c >= '0' && c <= '9');
    if (only_marks) {
      RawCommand rest{command.text.substr(end_of_line + 1), command.line + 1};
      Cursor next(rest.text, rest.line);
      if (!matching_commands(next.word()).empty()) {
        warn(command.line, "stray '" + printable(first.substr(0, 1)) + "' after the '!' that ends the command of line " +
                               std::to_string(previous_line) + ", skipped");
        return run_command(rest, last_unended, previous_line);
      }
    }
    return fail(command.line, "stray '" + printable(first.substr(0, 1)) + "' after the '!' that ends the command of line " +
                                  std::to_string(previous_line));
  }
  if (found.empty()) return fail(command.line, "unknown command " + printable(first));
  if (found.size() > 1) {
    std::string names;
    for (const Keyword* k : found) names += std::string(names.empty() ? "" : ", ") + k->name;
    return fail(command.line, "ambiguous command " + printable(first) + " (" + names + ")");
  }
  if (last_unended) {
    // A structural command inside it tells where the '!' went missing.
    if (found[0]->command != Command::ignored_free_text &&
        !check_not_swallowing(command, upper_string(first))) {
      return false;
    }
    warn(command.line, std::string(found[0]->name) + " is not ended by '!': taken to end with the file");
  }
  bool ok = true;
  switch (found[0]->command) {
    case Command::element: ok = read_element(cursor, command); break;
    case Command::species: ok = read_species(cursor, command); break;
    case Command::function: ok = read_function(cursor, command); break;
    case Command::phase: ok = read_phase(cursor, command); break;
    case Command::constituent: ok = read_constituent(cursor, command); break;
    case Command::parameter: ok = read_parameter(cursor, command); break;
    case Command::type_definition: ok = read_type_definition(cursor, command); break;
    case Command::temperature_limits: read_temperature_limits(cursor); break;
    case Command::ignored: ok = check_not_swallowing(command, found[0]->name); break;
    case Command::ignored_free_text: break;
  }
  return ok;
}

bool Reader::run(std::string_view text) {
  if (text.size() > Limits::file_bytes) {
    error_ = file_ + ": larger than " + std::to_string(Limits::file_bytes >> 20) + " MiB (the limit)";
    return false;
  }
  // A byte-order mark, as some editors write at the start of UTF-8 text.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int line = 1;
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end - start > Limits::line_bytes) {
      return fail(line, "the line is longer than " + std::to_string(Limits::line_bytes) + " bytes (the limit)");
    }
    start = end + 1;
  }
  // Each command is read as soon as it is cut out, so that no more than one
  // is held at a time.
  RawCommand unterminated;
  bool ok = true;
  int previous_line = 0;  // of the command before, 0 for none
  const bool all_ended = split_commands(
      text,
      [&](const RawCommand& command) {
        ok = run_command(command, false, previous_line);
        previous_line = command.line;
        return ok;
      },
      unterminated);
  if (!ok) return false;
  // The last command, which the file does not end.
  if (!all_ended && !run_command(unterminated, true, previous_line)) return false;
  for (std::size_t i = 0; i < pending_constituents_.size(); ++i) {
    const auto found = phase_index_.find(pending_constituents_[i].first);
    if (found == phase_index_.end()) continue;  // a phase the file never declares: nothing uses it
    Phase& phase = db_.phases[static_cast<std::size_t>(found->second)];
    phase.constituents = std::move(pending_constituents_[i].second);
    phase.has_constituents = true;
    phase.constituent_line = pending_constituent_lines_[i];
  }
  return true;
}

}  // namespace detail

bool read_database(std::string_view text, const std::string& file_name, Database& out, std::string& error) {
  out = Database{};
  out.file_name = file_name;
  detail::Reader reader(file_name, out, error);
  return reader.run(text);
}

}  // namespace alloy::tdb
