// Files that replace the former one at their path only when complete.
#pragma once

#include <signal.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace alloy::tools {

// A file written in full before it takes the place of the one at its path,
// so that a failure at any point leaves the former file as it was.
//
// Where the path names a regular file (or a link to one) or nothing yet, the
// content goes to a hidden temporary file in the same folder, renamed over
// the path on commit (one step for any reader) and removed otherwise.  A
// path that names anything else (a device such as /dev/null or /dev/full, a
// FIFO) cannot be replaced by renaming: there the content goes to an
// anonymous temporary file and is copied onto the path on commit, which
// fails when the device does not take all of it.
//
// A file the user has protected is not replaced: one without any write
// permission (mode 444), or one the user may not write, is refused as
// "cannot open: Permission denied", as writing it in place would be.  A
// replaced file keeps its mode and its group (where the group cannot be
// given to the new file, the group's permissions are dropped rather than
// handed to another group).
//
// Errors are one line without the path, for the caller to put after it:
// "cannot open: <reason>" when the file cannot be made, "cannot write:
// <reason>" when its content cannot be written or put in place.
//
// The temporary files of every ReplacementFile not yet committed are known
// to remove_temporaries_on_signals' handler, so that an interrupted program
// leaves none behind.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::filesystem::path target);
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile();  // removes the temporary file unless committed

  // Makes the temporary file.  Returns false with the reason in error.
  bool open(std::string& error);

  // The temporary file's descriptor, open for writing and reading, above 2.
  int fd() const { return fd_; }

  // Puts the content written to fd() in the target's place and closes the
  // file.  Returns false with the reason in error, the target untouched
  // (or, for a device, as the device took it).
  bool commit(std::string& error);

 private:
  bool commit_in_place(std::string& error);

  std::filesystem::path target_;  // where the content goes
  std::string temporary_;         // the hidden temporary file; empty if anonymous
  bool in_place_ = false;         // copy onto the target instead of renaming
  int fd_ = -1;
  unsigned mode_ = 0666;    // of the new file, before the umask
  bool keep_mode_ = false;  // the former file's mode, umask not applied
  long group_ = -1;         // the former file's group; -1 for a new file
};

// Removes the temporary files of the ReplacementFiles not yet committed, and
// then ends the program by the signal, on SIGINT, SIGTERM and SIGHUP.
// SIGPIPE is left as the program set it (the tools ignore it, so that a
// broken pipe is an error they report).  Called once, at the start of main.
void remove_temporaries_on_signals();

// Holds back SIGINT, SIGTERM and SIGHUP while it exists, so that no signal
// falls between the commits of files that belong together (a table and its
// pictures); a signal that comes meanwhile is handled when it ends.
class HeldSignals {
 public:
  HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  ~HeldSignals();

 private:
  sigset_t former_;
};

// Writes text to the file at path through a ReplacementFile.  Returns false
// with the reason in error ("cannot open: ..." or "cannot write: ...").
bool replace_file(const std::filesystem::path& path, std::string_view text, std::string& error);

// Writes all of text to the descriptor, retrying after interruptions.
// Returns false with errno set on failure.
bool write_all(int fd, std::string_view text);

}  // namespace alloy::tools
