// The kinds of picture gnuplot draws for the tools, and how to tell a whole
// picture from one cut short.
#pragma once

#include <cstddef>
#include <string_view>

namespace alloy::tools {

enum class PictureFormat { svg, png, pdf };

// "SVG", "PNG", "PDF", for messages.
const char* format_name(PictureFormat format);

// "svg", "png", "pdf": the word of an option such as --format, and the
// extension of a picture's file name.
const char* format_word(PictureFormat format);

// The format a word names (svg, png or pdf, in lower case).  False for any
// other word, format unchanged.
bool format_from_word(std::string_view word, PictureFormat& format);

// The format a file name's extension chooses (.svg, .png or .pdf, in any
// case).  False for another extension or none, format unchanged.
bool format_from_extension(std::string_view path, PictureFormat& format);

// How many bytes of a file's start and of its end picture_complete looks at.
inline constexpr std::size_t PICTURE_HEAD_BYTES = 8;
inline constexpr std::size_t PICTURE_TAIL_BYTES = 32;

// Whether a file whose first bytes are head and last bytes are tail (each up
// to the sizes above, less for a shorter file) holds a whole picture:
//   SVG  "</svg>" near the end
//   PNG  the PNG signature first and the IEND chunk last
//   PDF  "%PDF-" first and "%%EOF" near the end
bool picture_complete(PictureFormat format, std::string_view head, std::string_view tail);

// The same for the file open on fd.  False when it cannot be read.
bool picture_file_complete(PictureFormat format, int fd);

}  // namespace alloy::tools
