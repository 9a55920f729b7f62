// The TDB reader: parses the text of a thermodynamic database.
//
// Commands end at '!' and may span lines; '$' starts a comment to the end of
// the line.  Command words are matched without regard to case and may be
// abbreviated to any unambiguous prefix, also part by part (TYPE_DEF,
// A_P_D).  Understood: ELEMENT, SPECIES, FUNCTION, PHASE, CONSTITUENT,
// PARAMETER, TYPE_DEFINITION.  Accepted and ignored (they carry no model):
// DEFINE_SYSTEM_DEFAULT, DEFAULT_COMMAND, DATABASE_INFO, VERSION_DATE,
// REFERENCE_FILE, LIST_OF_REFERENCES, ADD_REFERENCES, ASSESSED_SYSTEMS,
// ZERO_VOLUME_SPECIES; TEMPERATURE_LIMITS sets the temperatures an omitted
// range limit (",,") stands for.
//
// The reader checks the form of every command, since a malformed command
// (a missing '!' above all) can swallow the next one.  What the commands
// mean (unknown functions, undeclared phases, unsupported models) is
// checked only for the system chosen from the database (calphad library).
//
// Limits, each far above any real database (the largest public files have a
// few hundred phases, a few thousand parameters, lines under a hundred
// characters and names under twenty), are checked as the text is read, so
// that a hostile file is refused at once rather than read for minutes; each
// refusal names its limit.  A UTF-8 byte-order mark at the start is skipped.
//
// No stream I/O: the caller gives the text and the file name for messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "tdb/database.hpp"

namespace alloy::tdb {

struct Limits {
  static constexpr std::size_t file_bytes = std::size_t{64} << 20;  // 64 MiB
  static constexpr std::size_t line_bytes = 10000;
  static constexpr std::size_t name_bytes = 64;  // of an element, species, phase, function, constituent
  static constexpr std::size_t elements = 1000;  // ELEMENT and SPECIES commands each
  static constexpr std::size_t phases = 10000;
  static constexpr std::size_t constituents = 1000;  // of one phase, all sublattices together
  static constexpr std::size_t parameters = 200000;
  static constexpr std::size_t functions = 100000;
  static constexpr std::size_t type_definitions = 1000;  // a type code is one character
  static constexpr std::size_t function_nesting = 64;  // functions calling functions, checked when a system is built
};

// Parses `text`.  On failure false and `error` is one line
// "FILE:LINE: reason"; `out` is then unspecified.
bool read_database(std::string_view text, const std::string& file_name, Database& out, std::string& error);

}  // namespace alloy::tdb
