#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"
#include "wugmake/format_guess.h"
#include "wugmake/report.h"

namespace wug::wugmake {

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

}  // namespace wug::wugmake
