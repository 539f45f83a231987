#pragma once

#include <cstddef>
#include <string_view>

#include "io/byte_stream.h"

namespace wug::wugmake {

// How a quote collection divides its entries: lines holding only `%`, one
// entry a line, or paragraphs between blank lines; or a datafile's separator
// lines, read as vornwug reads them.
enum class Format { percent, lines, paragraphs, datafile };
enum class Encoding { utf8, cp437 };

// How a datafile among the inputs holds its text. Datafiles come from other
// machines too: from an old Mac with lines ending in CR alone, which
// vornwug would read as one long line, or saved as UTF-8, which the BBS
// would show as CP437 all the same.
struct DatafileText {
    bool cr_alone = false;  // its count line ends in a CR alone, and so each CR ends a line
    bool marked = false;    // it begins with a UTF-8 byte order mark
    bool utf8 = false;      // its text is to be converted from UTF-8
    // A single-line datafile: its count line, then a WUG a line, with no
    // separator line for it to be known by; taken for one only where
    // --from datafile says the input is a datafile.
    bool single_line = false;
};

// What an input is, as its first head_size bytes (all of it when shorter)
// show: text, a datafile already (a count line, then a separator line),
// the index a fortune collection keeps beside its text, or any other file
// that is not text, which has a zero byte among them. A datafile is known
// whatever its line ends (CR LF, LF or CR alone), and after a byte order
// mark. With `single_line`, a count line followed by any other line is a
// single-line datafile.
enum class Content { text, datafile, fortune_index, binary };
inline constexpr std::size_t head_size = 4096;
[[nodiscard]] Content content_of(std::string_view head, bool single_line = false) noexcept;

// What the head of a datafile says of its text: its line ends, UTF-8 when a
// byte order mark begins it, and its layout.
[[nodiscard]] DatafileText datafile_text(std::string_view head, bool single_line = false) noexcept;

// Whether the text, up to a Ctrl-Z where a datafile's text ends, is UTF-8
// with at least one character beyond ASCII: read only as far as the first
// byte that is not UTF-8. Silent: an error in the text is for the
// conversion to report.
[[nodiscard]] bool holds_utf8(ByteSource& in);

// Whether the text has a line holding only `%` (blanks after it allowed),
// read by the same rules as a conversion and only as far as the first such
// line. Silent: an error in the text is for the conversion to report.
[[nodiscard]] bool has_percent_lines(ByteSource& in, Encoding encoding);

}  // namespace wug::wugmake
