// The programs' files that replace the former one at their path only when
// complete: platform::ReplacementFile with the rules the programs keep, and
// the programs' words for what went wrong.
#pragma once

#include <string>

#include "platform/replacement_file.hpp"

namespace alloy::tools {

// A path that names a device or a FIFO gets the content in one piece on
// commit (so /dev/full fails whole, and a reader of a FIFO never sees half a
// picture); a file the user has protected (mode 444, or not theirs to write)
// is refused as "cannot open: Permission denied"; a replaced file keeps its
// mode and its group.  The content is not synced to the disk: a program
// that is run again writes it again.
inline constexpr platform::ReplacementRules PROGRAM_FILE_RULES{
    .device_takes_whole_content = true, .refuse_protected_files = true, .keep_group = true, .durable = false};

// One line without the path, for the caller to put after it: "cannot open:
// <reason>" when the file cannot be made, "cannot write: <reason>" when its
// content cannot be written or put in place.
std::string describe(const platform::FileError& error);

}  // namespace alloy::tools
