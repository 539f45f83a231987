/*
 * Counts a datafile's entries by remembering the latest entry number that had text, so trailing
 * blank chunks need no undoing.
 */
#include "datafile/entry_tally.h"

namespace wug {

bool is_blank(std::string_view text) noexcept {
    for (const char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r') return false;
    }
    return true;
}

void EntryTally::add(const EntryWalk& walk) noexcept {
    if (layout_ == Layout::multi_line) {
        if (walk.separator()) {
            separators_ = walk.opened();
        } else if (walk.entry() != 0 && !is_blank(walk.chunk().text())) {
            text_in_last_ = walk.entry();
        }
        return;
    }
    // Blank chunks between filled ones still count: text in 1 and 3 gives 3.
    if (walk.entry() != 0 && !is_blank(walk.chunk().text())) last_not_blank_ = walk.entry();
}

std::uint64_t EntryTally::entries() const noexcept {
    if (layout_ == Layout::single_line) return last_not_blank_;
    // Three separators give 3 with text after the third, otherwise 2.
    if (last_unclosed()) return separators_;
    return multi_line_entries(separators_);
}

}  // namespace wug
