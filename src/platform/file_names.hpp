// File names as messages show them.
#pragma once

#include <string>
#include <string_view>

namespace alloy::platform {

// A file name fit for a one-line message.  A name of valid UTF-8 without
// control characters comes back as it is.  Any other name comes back in
// double quotes, with a backslash before '"' and '\', the usual escapes
// \n \r \t, \u2028 and \u2029 for the Unicode line and paragraph
// separators, and \xHH for any other control character and for each byte
// that is not part of valid UTF-8:
//   "a\nb.txt" (a line end), "caf\xE9.txt" (Latin-1), "tab\there"
std::string quote_file_name(std::string_view name);

// Any text in double quotes, escaped as above whatever it holds: a typed
// answer as a message repeats it ("\"abc\" is not a number").
std::string quote_text(std::string_view text);

// A message fit for one line on a terminal: valid UTF-8 as it is, and each
// control character (as above: \x1B for ESC, \x00 for NUL, \n for a line
// end) and each byte that is not part of valid UTF-8 escaped, without
// quotes around it.
std::string escape_controls(std::string_view text);

// The text with each byte that is not part of valid UTF-8 replaced by U+FFFD
// (the replacement character), as a picture or page must show it.
std::string valid_utf8(std::string_view text);

}  // namespace alloy::platform
