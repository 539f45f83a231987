#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "wugmake/report.h"

namespace wug::wugmake {

// How a quote collection divides its entries: lines holding only `%`, one
// entry a line, or paragraphs between blank lines; or a datafile's separator
// lines, read as vornwug reads them.
enum class Format { percent, lines, paragraphs, datafile };
enum class Encoding { utf8, cp437 };

// Where an entry begins, for messages: the input's name and its line.
struct Place {
    std::string_view file;
    std::uint64_t line;
};

// Takes the entries, each already in datafile lines.
class EntrySink {
  public:
    virtual ~EntrySink() = default;
    // An entry with text begins. Both calls return false when the entry
    // cannot go into the datafile (the sink has said why); the input it came
    // from is then read no further.
    virtual bool begin_entry(const Place& at) = 0;
    // One datafile line of it, CP437, without a line end; `wrapped` when it
    // goes on the input line of the datafile line before it.
    virtual bool line(std::string_view cp437, bool wrapped) = 0;
};

struct Figures {
    std::uint64_t entries = 0;        // read, empty ones included
    std::uint64_t empty = 0;          // of those, skipped for having no text
    std::uint64_t lines_wrapped = 0;  // input lines that became more than one
    std::uint64_t replaced = 0;       // characters written as a stand-in or ?
};

struct TextRules {
    Encoding encoding = Encoding::utf8;
    std::size_t columns = 79;
};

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

// Turns inputs into entries for the sink, one input after another, reading
// each a block at a time: memory does not grow with the input.
class Converter {
  public:
    Converter(TextRules rules, EntrySink& sink, Reporter& report)
        : rules_(rules), sink_(sink), report_(report) {}

    // False when the input had an error (reported); the rest of that input
    // is not read, and the run must not write its datafile. A datafile's
    // entries are its WUGs as vornwug reads them, from just after the count,
    // and its bytes are CP437 whatever the inputs' encoding, as vornwug shows
    // them, unless `datafile` says it is UTF-8; its lines end where
    // `datafile` says they do.
    bool convert(ByteSource& in, std::string_view name, Format format, DatafileText datafile = {});
    [[nodiscard]] const Figures& figures() const noexcept { return figures_; }

  private:
    TextRules rules_;
    EntrySink& sink_;
    Reporter& report_;
    Figures figures_;
    std::vector<bool> reported_;  // code points already reported, once each per run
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
