#pragma once

#include <cstdint>

#include "datafile/text_reader.h"

namespace wug {

class TextWriter;

// How a datafile's body is divided into entries: one chunk each, or the
// chunks between separator lines.
enum class Layout { single_line = 1, multi_line = 2 };

// Reads the datafile from just after its count token and writes the chunks of
// entry `entry` (from 1), stopping once that entry is complete or a write
// fails. The caller checks data.failed() and the writer afterwards.
void scan_entry(TextReader& data, Layout layout, std::int32_t entry, TextWriter& out);

// The entries a multi-line file holds by its separator lines: every entry
// opens with one and one more closes the last.
[[nodiscard]] constexpr std::uint64_t multi_line_entries(std::uint64_t separators) noexcept {
    return separators == 0 ? 0 : separators - 1;
}

// The body of a datafile chunk by chunk, from just after its count token,
// with the entry each chunk is shown in, exactly as the scan for any one
// entry reads it. For tools that look at every entry in one pass.
class EntryWalk {
  public:
    EntryWalk(TextReader& data, Layout layout) noexcept : data_(data), layout_(layout) {}

    // The next chunk; false once the text is over or a read failed.
    bool next();

    [[nodiscard]] const Chunk& chunk() const noexcept { return chunk_; }
    // The entry that shows this chunk, 0 for none: the rest of the count
    // line, text before the first separator line, and separator lines.
    [[nodiscard]] std::uint64_t entry() const noexcept { return shown_in_; }
    // Multi-line layout: this chunk is a separator line, opening entry
    // opened(). The entry after the last separator line holds whatever
    // chunks follow it, possibly none.
    [[nodiscard]] bool separator() const noexcept { return separator_; }
    [[nodiscard]] std::uint64_t opened() const noexcept { return counter_; }

  private:
    TextReader& data_;
    Layout layout_;
    Chunk chunk_;
    std::uint64_t counter_ = 0;  // chunks (single-line) or separators (multi-line) so far
    std::uint64_t shown_in_ = 0;
    bool separator_ = false;
};

}  // namespace wug
