#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "display/parser.h"
#include "display/screen.h"

namespace wug::display {

// The columns a line of display text takes on the screen, for text that
// comes in pieces through a Parser and may be too long to hold: the
// furthest cell it wrote, counting each row the text ran onto past the last
// column as a whole screen width more. Cursor moves alone write nothing;
// after a move to another row the count goes on from that row.
class LineWidth final : public Handler {
  public:
    void glyphs(std::string_view cp437, Position at) override;
    void attributes(const Attributes& /*now*/) override {}
    void action(Action what, unsigned count, const Screen& screen) override;

    [[nodiscard]] std::size_t widest() const noexcept { return widest_; }
    // A new line begins where `screen` has its cursor: nothing counted yet.
    void begin(const Screen& screen) noexcept {
        columns_ = screen.terminal().columns;
        widest_ = 0;
        wrapped_ = 0;
        at_margin_ = screen.wrap_pending();
    }

  private:
    std::size_t columns_ = Terminal{}.columns;
    std::size_t widest_ = 0;
    std::size_t wrapped_ = 0;  // rows the text ran onto since it last moved to a row
    bool at_margin_ = false;   // the last glyphs filled their row
};

// The columns a line takes on a screen as wide as the caller's: Ctrl-A
// codes take none, except those that show glyphs; TAB goes to the next
// multiple of 8; every CP437 byte takes one; a line past the last column
// goes on on the next row. The furthest cell written is the width, so a
// carriage return or cursor left does not make a line narrower.
[[nodiscard]] std::size_t visible_width(std::string_view line);

}  // namespace wug::display
