/*
 * Measures text from the parser's reports: glyphs() keeps the furthest cell, action() follows the
 * margin and drops the wrapped rows on a row change.
 */
#include "display/line_width.h"

#include <algorithm>

namespace wug::display {

void LineWidth::glyphs(std::string_view cp437, Position at) {
    // On 80 columns, 85 glyphs come as 80, then 5 at column 0: one wrapped row, width 80 + 5.
    if (at_margin_ && at.column == 0) ++wrapped_;
    const std::size_t end = at.column + cp437.size();
    at_margin_ = end == columns_;
    widest_ = std::max<std::size_t>(widest_, wrapped_ * columns_ + end);
}

void LineWidth::action(Action what, unsigned /*count*/, const Screen& screen) {
    // A wrap that scrolls is reported before its glyphs, which still need at_margin_ as it was.
    if (what == Action::scroll) return;
    at_margin_ = screen.wrap_pending();
    switch (what) {
        case Action::new_line:
        case Action::line_feed:
        case Action::cursor_up:
        case Action::cursor_down:
        case Action::place:
        case Action::home:
        case Action::clear_screen:
        case Action::pause:
            wrapped_ = 0;
            break;
        default:
            break;
    }
}

std::size_t visible_width(std::string_view line) {
    LineWidth width;
    Parser parser(width);
    width.begin(parser.screen());
    parser.feed(line);
    // Releases what the parser holds back, such as an undecided @ at the end.
    parser.finish();
    return width.widest();
}

}  // namespace wug::display
