#pragma once

#include <cstdint>
#include <string_view>

#include "datafile/entries.h"

namespace wug {

// Whether a chunk shows nothing but blank space: such lines at the very end
// of a file are left over from editing, not WUGs.
[[nodiscard]] bool is_blank(std::string_view text) noexcept;

// The WUGs a datafile actually holds, the number its count line should say,
// from every chunk of an EntryWalk in turn. Single-line: every chunk after
// the count line up to the last one that is not blank. Multi-line: one for
// each separator line but the closing one, and one more when text follows
// the last separator line (a last WUG without its closing separator).
class EntryTally {
  public:
    explicit EntryTally(Layout layout) noexcept : layout_(layout) {}

    void add(const EntryWalk& walk) noexcept;

    [[nodiscard]] std::uint64_t entries() const noexcept;
    // Multi-line: separator lines so far.
    [[nodiscard]] std::uint64_t separators() const noexcept { return separators_; }
    // Multi-line: text (not only blank lines) follows the last separator line.
    [[nodiscard]] bool last_unclosed() const noexcept {
        return layout_ == Layout::multi_line && separators_ != 0 && text_in_last_ == separators_;
    }

  private:
    Layout layout_;
    std::uint64_t separators_ = 0;
    std::uint64_t text_in_last_ = 0;    // multi-line: the entry that last had text
    std::uint64_t last_not_blank_ = 0;  // single-line: the last entry with text
};

}  // namespace wug
