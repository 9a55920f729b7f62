// Reading a whole text file: a database, a list of measured points, a table.
#pragma once

#include <cstddef>
#include <string>

namespace alloy::platform {

// Reads the regular file at path into text.  A FIFO, a device or a folder in
// its place is refused without waiting on it, and so is a file of more than
// max_bytes, before it is read.  Returns false with one line without the path
// ("cannot open: <reason>", "cannot read: <reason>", "larger than 64 MiB
// (the limit)").
bool read_text_file(const std::string& path, std::string& text, std::string& error,
                    std::size_t max_bytes = std::size_t{64} << 20);

}  // namespace alloy::platform
