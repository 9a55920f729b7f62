// A file written beside its target and put in its place only when complete,
// so that a failure or an interruption at any point leaves the former file
// as it was.  No stream input or output: what went wrong comes back as data
// (a step and an errno value), for each program to word in its own terms.
#pragma once

#include <signal.h>

#include <string>
#include <string_view>

namespace alloy::platform {

// What went wrong with a ReplacementFile, and at which step.
struct FileError {
  enum class Step {
    none,
    open,       // the file, its temporary beside it or the device could not be opened
    temporary,  // no anonymous temporary file for a device's content
    write,      // the content could not be written, synced or put in place
  };
  Step step = Step::none;
  int number = 0;  // the errno value

  explicit operator bool() const { return step != Step::none; }
};

// How a ReplacementFile treats what it finds at its path, where programs
// differ.  In every case a regular file (or the file a link names) is
// replaced by renaming a hidden temporary file beside it over it, keeping
// its mode, and a new file gets 0666 less the umask.
struct ReplacementRules {
  // A device such as /dev/null or /dev/full, a FIFO, or a dangling link
  // (written through) gets the content in one piece when the file is
  // closed, from an anonymous temporary file; it is never opened when the
  // content is not complete.  Otherwise such a target is opened when the
  // file is, and written as the content comes (a dangling link is then
  // replaced by the new file).
  bool device_takes_whole_content = false;
  // A file without any write permission (mode 444), or one the user may not
  // write, is not replaced behind the user's back: it is refused with
  // EACCES, as writing it in place would be.  Otherwise only the folder's
  // permissions count, as for any rename.
  bool refuse_protected_files = false;
  // The replaced file's group is kept too; where the user cannot give that
  // group to the new file, the group's permissions are dropped rather than
  // handed to another group.
  bool keep_group = false;
  // close() waits until the content is on the disk (fsync), so that the
  // renamed file is never found empty after a crash.
  bool durable = true;
};

// open() makes the temporary file; write() fills it (small writes gathered
// in 64 kB, a large piece handed over at once); start_sync() starts putting
// what was written on the disk without waiting; close() writes out, waits
// for the disk and checks every write; commit() puts the file in place.
// Two files written and started before either is closed reach the disk
// together rather than one after the other.  A file never committed is
// removed by the destructor, or by remove_temporaries_on_signals' handler
// when the program is interrupted.
class ReplacementFile {
 public:
  explicit ReplacementFile(std::string target, ReplacementRules rules = {});
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // False, with error() set, when the file cannot be made.
  bool open();
  // The file's descriptor, open for writing and above 2, for a child
  // process to write to; not mixed with write().
  int fd() const { return fd_; }
  // False once a write has failed, which close() reports.
  bool write(std::string_view text);
  void start_sync();
  // False, with error() set, when any write failed; a device is written
  // here when it takes the whole content.
  bool close();
  // Closes if need be and puts the file in place.  False, with error() set,
  // when it cannot; the target is then untouched (or, for a device, as the
  // device took it).
  bool commit();

  const std::string& target() const { return target_; }
  const FileError& error() const { return error_; }

 private:
  bool fail(FileError::Step step, int number);
  void discard();
  void write_out(std::string_view text);
  void drain();
  bool open_temporary(unsigned mode, long group);
  bool copy_to_device();

  std::string target_;     // the file replaced: the name, or where its link points
  ReplacementRules rules_;
  std::string temporary_;  // empty when written in place or staged anonymously
  bool staged_ = false;    // an anonymous temporary file, copied onto the target
  int fd_ = -1;
  std::string pending_;    // written, not yet handed to the file
  int write_error_ = 0;
  bool closed_ = false;
  FileError error_;
};

// Removes the temporary files of the ReplacementFiles not yet committed and
// then ends the program by the signal's default action, on SIGINT, SIGTERM
// and SIGHUP, and on SIGPIPE too when asked (a program that ignores SIGPIPE,
// so that a broken pipe is an error it reports, does not ask).  Called once,
// at the start of main.
void remove_temporaries_on_signals(bool also_on_broken_pipe);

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

}  // namespace alloy::platform
