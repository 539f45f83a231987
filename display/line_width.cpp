/*
 * Follows the cursor's column through the parser's callbacks and remembers the furthest one
 * reached. Moves that can go right pass through move_to, which raises that maximum; the others set
 * the column directly.
 */
#include "display/line_width.h"

#include <algorithm>

namespace wug::display {

void LineWidth::action(Action what, unsigned count) {
    switch (what) {
        case Action::tab:
            // Column 3 goes to 8, and column 8 to 16.
            move_to((column_ / 8 + 1) * 8);
            break;
        case Action::cursor_right:
            move_to(column_ + count);
            break;
        case Action::cursor_left:
            column_ -= std::min<std::size_t>(column_, 1);
            break;
        case Action::new_line:
        case Action::carriage_return:
        case Action::clear_screen:
        case Action::home:
        case Action::conditional_new_line:
        case Action::blank_line:
            column_ = 0;
            break;
        case Action::save_cursor:
            saved_ = column_;
            break;
        case Action::restore_cursor:
            column_ = saved_;
            break;
        case Action::clear_to_end_of_screen:
        case Action::clear_to_end_of_line:
        case Action::line_feed:
        case Action::cursor_up:
            break;
    }
}

void LineWidth::ansi(const AnsiSequence& sequence) {
    // A missing or zero count moves one column.
    const std::size_t first = std::max<std::size_t>(1, sequence.params.empty() ? 0 : sequence.params[0]);
    switch (sequence.final) {
        case 'C':
            move_to(column_ + first);
            break;
        case 'D':
            column_ -= std::min(column_, first);
            break;
        case 'H':
        case 'f':
            // ANSI columns start at 1, these at 0: 5 becomes 4, and a missing or zero column
            // becomes 0.
            move_to(sequence.params.size() < 2 ? 0 : std::max<std::size_t>(sequence.params[1], 1) - 1);
            break;
        default:
            break;
    }
}

std::size_t visible_width(std::string_view line) {
    LineWidth width;
    Parser parser(width);
    parser.feed(line);
    // A Ctrl-A ending the line becomes a glyph only here, so its column would otherwise be lost.
    parser.finish();
    return width.widest();
}

}  // namespace wug::display
