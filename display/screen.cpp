/*
 * Moves the cursor over a screen of fixed size, holding it on the last column until the next glyph
 * wraps it. Downward text goes through next_row(), which alone scrolls; the other moves clamp to
 * the edges.
 */
#include "display/screen.h"

#include <algorithm>

namespace wug::display {

void Screen::wrap() noexcept {
    if (!wrap_pending_) return;
    wrap_pending_ = false;
    cursor_.column = 0;
    next_row();
}

std::size_t Screen::write(std::size_t count) noexcept {
    returned_ = false;
    wrap();
    const std::size_t room = terminal_.columns - cursor_.column;
    // On 80 columns, 5 glyphs from column 78 find room for 2: the cursor stays on 79 with a wrap
    // pending, and the caller writes the other 3 in another call.
    const std::size_t now = std::clamp<std::size_t>(count, 1, room);
    if (now == room) {
        cursor_.column = terminal_.columns - 1;
        wrap_pending_ = true;
    } else {
        cursor_.column += now;
    }
    return now;
}

void Screen::new_line() noexcept {
    // The LF of a CR LF: the CR has told where the line ended.
    if (!returned_) carriage_return();
    next_row();
}

void Screen::carriage_return() noexcept {
    // Read before the reset below; after a full row this is 0.
    last_cr_column_ = column();
    cursor_.column = 0;
    wrap_pending_ = false;
    returned_ = true;
}

void Screen::line_feed() noexcept {
    // The terminal keeps its column; the BBS's count starts from where it
    // stood, which after the last column is the start of the line.
    if (wrap_pending_) cursor_.column = 0;
    wrap_pending_ = false;
    next_row();
}

void Screen::next_row() noexcept {
    returned_ = false;
    ++lines_;
    if (cursor_.row + 1 < terminal_.rows) {
        ++cursor_.row;
    } else {
        ++scrolled_;
    }
}

void Screen::up(std::size_t count) noexcept {
    wrap_pending_ = false;
    returned_ = false;
    cursor_.row -= std::min(cursor_.row, count);
}

void Screen::down(std::size_t count) noexcept {
    wrap_pending_ = false;
    returned_ = false;
    // Limiting count first keeps the sum from overflowing.
    cursor_.row = std::min(cursor_.row + std::min(count, terminal_.rows), terminal_.rows - 1);
}

void Screen::left(std::size_t count) noexcept {
    wrap_pending_ = false;
    returned_ = false;
    cursor_.column -= std::min(cursor_.column, count);
}

void Screen::right(std::size_t count) noexcept {
    wrap_pending_ = false;
    returned_ = false;
    cursor_.column = std::min(cursor_.column + std::min(count, terminal_.columns), terminal_.columns - 1);
}

void Screen::place(std::size_t row, std::size_t column) noexcept {
    wrap_pending_ = false;
    returned_ = false;
    cursor_.row = std::min(row, terminal_.rows - 1);
    cursor_.column = std::min(column, terminal_.columns - 1);
}

// scrolled_ is kept, so absolute_row() still counts rows from before the clear.
void Screen::clear() noexcept {
    place(0, 0);
    lines_ = 0;
    last_cr_column_ = 0;
}

}  // namespace wug::display
