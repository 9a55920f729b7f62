// An output table that replaces the file of its name only when it is
// complete.
//
// open() creates a temporary file beside the table (so that a folder that
// cannot be written, or a directory in the table's place, is reported when
// the table is opened); write() fills it; start_sync() hands what was written
// to the disk without waiting; close() waits until all of it is on the disk
// (fsync) and checks every write; commit() renames it over the table.  Two
// tables written and started before either is closed reach the disk
// together rather than one after the other.  A table that is
// never committed, because the run failed or was interrupted, is removed and
// the old table stays as it was.  A table whose name is taken by something
// other than a regular file (a link to a device, a FIFO) is written in place.
//
// Messages name the table: "cannot create G_Curve.txt: Permission denied",
// "cannot write G_Curve.txt: No space left on device".
#pragma once

#include <string>
#include <string_view>

namespace alloy {

class TableFile {
 public:
  explicit TableFile(std::string name) : name_(std::move(name)) {}
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // False, with error() set, when the table cannot be created.
  bool open();
  // Writes are gathered in memory and handed to the file in large pieces; a
  // failure is kept for close() to report.
  void write(std::string_view text);
  // Hands everything written so far to the file and starts putting it on the
  // disk, without waiting for it.
  void start_sync();
  // Writes out, waits until the table is on the disk and closes.  False,
  // with error() set, when any write failed.
  bool close();
  // Puts the closed table in place.  False, with error() set, when it cannot.
  bool commit();

  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }

 private:
  void fail(const char* what, int error_number);
  void discard();
  void write_out(std::string_view text);
  void drain();

  std::string name_;
  std::string target_;     // the file replaced: name_, or where its link points
  std::string temporary_;  // empty when written in place
  int descriptor_ = -1;
  std::string pending_;    // written, not yet handed to the file
  int write_error_ = 0;
  bool closed_ = false;
  std::string error_;
};

// Removes the temporary files of tables not yet committed and then ends the
// process by the signal's default action, on SIGINT, SIGTERM, SIGHUP and
// SIGPIPE.  Called once by the program's main.
void remove_unfinished_tables_on_signals();

}  // namespace alloy
