#pragma once

#include <cstddef>
#include <string_view>

#include "display/parser.h"

namespace wug::display {

// The columns display text takes, as visible_width() counts them, for text
// that comes in pieces through a Parser and may be too long to hold: Ctrl-A
// codes take none except cursor right and those that show glyphs (the time
// and date take 8), TAB goes to the next multiple of 8, every CP437 byte
// takes one, nothing after the end of the text counts, and the furthest
// column reached is the width.
class LineWidth final : public Handler {
  public:
    void glyphs(std::string_view cp437) override { move_to(column_ + cp437.size()); }
    void attributes(const Attributes& /*now*/) override {}
    void action(Action what, unsigned count) override;
    void ansi(const AnsiSequence& sequence) override;

    [[nodiscard]] std::size_t cursor_column() const override { return column_; }

    // Where the cursor is, and the furthest it has been.
    [[nodiscard]] std::size_t column() const noexcept { return column_; }
    [[nodiscard]] std::size_t widest() const noexcept { return widest_; }
    // A new line: nothing counted yet.
    void reset() noexcept {
        column_ = 0;
        widest_ = 0;
        saved_ = 0;
    }

  private:
    void move_to(std::size_t column) noexcept {
        column_ = column;
        if (column_ > widest_) widest_ = column_;
    }

    std::size_t column_ = 0;
    std::size_t widest_ = 0;
    std::size_t saved_ = 0;  // by @PUSHXY@
};

// The columns a line takes on the screen: Ctrl-A codes take none, except
// cursor right, which moves by its count, and those that show glyphs; TAB
// goes to the next multiple of 8; every CP437 byte takes one. The furthest column reached is the width, so a
// carriage return or cursor left does not make a line narrower.
[[nodiscard]] std::size_t visible_width(std::string_view line);

}  // namespace wug::display
