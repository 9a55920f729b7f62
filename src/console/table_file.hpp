// An output table that replaces the file of its name only when it is
// complete: a ReplacementFile (platform/replacement_file.hpp) with the
// console program's words for what went wrong.
//
// open() creates the temporary file beside the table (so that a folder that
// cannot be written, or a directory in the table's place, is reported when
// the table is opened); write() fills it; start_sync() hands what was written
// to the disk without waiting; close() waits until all of it is on the disk
// and checks every write; commit() renames it over the table.  A table that
// is never committed, because the run failed or was interrupted, is removed
// and the old table stays as it was.  A table whose name is taken by
// something other than a regular file (a link to a device, a FIFO) is
// written in place, as the table is written.
//
// Messages name the table: "cannot create G_Curve.txt: Permission denied",
// "cannot write G_Curve.txt: No space left on device".
#pragma once

#include <string>
#include <string_view>

#include "platform/replacement_file.hpp"

namespace alloy {

class TableFile {
 public:
  explicit TableFile(std::string name) : name_(name), file_(std::move(name)) {}

  // False, with error() set, when the table cannot be created.
  bool open() { return file_.open() || fail(); }
  void write(std::string_view text) { file_.write(text); }
  void start_sync() { file_.start_sync(); }
  // False, with error() set, when any write failed.
  bool close() { return file_.close() || fail(); }
  // Puts the closed table in place.  False, with error() set, when it cannot.
  bool commit() { return file_.commit() || fail(); }

  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  bool fail();

  std::string name_;
  platform::ReplacementFile file_;
  std::string error_;
};

}  // namespace alloy
