// The TDB reader's state while it reads one text (internal).  Each command
// family is read in a file of its own: read_elements.cpp, read_function.cpp,
// read_phase.cpp, read_parameter.cpp, read_type_definition.cpp; reader.cpp
// dispatches the commands and checks that none swallowed the next.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tdb/database.hpp"
#include "tdb/lexer.hpp"
#include "tdb/reader.hpp"

namespace alloy::tdb::detail {

class Reader {
 public:
  Reader(const std::string& file_name, Database& db, std::string& error)
      : file_(file_name), db_(db), error_(error) {}

  bool run(std::string_view text);

 private:
  bool fail(int line, const std::string& reason) {
    error_ = file_ + ":" + std::to_string(line) + ": " + reason;
    return false;
  }
  void warn(int line, const std::string& text) { db_.warnings.push_back({line, text}); }
  // Fails "WHAT NAME: the name is longer than N bytes" for a name beyond
  // Limits::name_bytes.
  bool check_name(int line, const char* what, std::string_view name);
  // Fails "more than N WHAT (the limit)" when `count` items are already
  // there and another would pass `limit`.
  bool check_count(int line, std::size_t count, std::size_t limit, const char* what);
  // Reads one command; `last_unended` for the last one when the file does
  // not end it; previous_line is the line of the command before (0: none).
  bool run_command(const RawCommand& command, bool last_unended, int previous_line);
  // Fails when `command` swallowed the next one (see find_swallowed_command).
  bool check_not_swallowing(const RawCommand& command, const std::string& label);
  // Records that `name` is item number `items.size()` (about to be added);
  // fails "LABEL is already WHAT at line N" when the file gave it before.
  template <class Item>
  bool add_name(std::map<std::string, int>& index, const std::string& name, const std::vector<Item>& items,
                int line, const std::string& label, const char* what) {
    const auto found = index.find(name);
    if (found != index.end()) {
      return fail(line, label + " is already " + what + " at line " +
                            std::to_string(items[static_cast<std::size_t>(found->second)].line));
    }
    index[name] = static_cast<int>(items.size());
    return true;
  }

  bool read_piecewise(Cursor& cursor, const std::string& label, Piecewise& out);
  bool read_element(Cursor& cursor, const RawCommand& command);
  bool read_species(Cursor& cursor, const RawCommand& command);
  bool read_function(Cursor& cursor, const RawCommand& command);
  bool read_phase(Cursor& cursor, const RawCommand& command);
  bool read_constituent(Cursor& cursor, const RawCommand& command);
  bool read_parameter(Cursor& cursor, const RawCommand& command);
  bool read_type_definition(Cursor& cursor, const RawCommand& command);
  void read_temperature_limits(Cursor& cursor);

  std::string file_;
  Database& db_;
  std::string& error_;
  double default_low_ = 298.15;
  double default_high_ = 6000;
  std::map<std::string, int> element_index_;
  std::map<std::string, int> phase_index_;
  std::map<std::string, int> function_index_;
  std::map<std::string, int> constituent_line_;  // phase -> line of its CONSTITUENT
  std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>> pending_constituents_;
  std::vector<int> pending_constituent_lines_;
};

}  // namespace alloy::tdb::detail
