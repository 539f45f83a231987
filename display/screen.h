#pragma once

#include <cstddef>
#include <cstdint>

namespace wug::display {

// The caller's terminal as the BBS knows it: its size, and whether it shows
// bright backgrounds (iCE colour), which the BBS then sends in place of blink.
struct Terminal {
    std::size_t columns = 80;
    std::size_t rows = 24;
    bool ice = false;
};

// A cell of the screen: row 0 is the top, column 0 the first.
struct Position {
    std::size_t row = 0;
    std::size_t column = 0;
    friend constexpr bool operator==(const Position&, const Position&) = default;
};

// The screen of one caller as the BBS drives it: the cursor on the caller's
// terminal, the rows that scrolled off its top, and the counters the BBS
// keeps of its own (its column, the column of the last carriage return, the
// lines since the screen was cleared).
//
// The caller's terminal holds the cursor on the last column once it is
// written, until the next character (so a line of exactly 80 characters and
// its CR LF take one row); the BBS's own column is then 0 already, which is
// where the codes that count columns count from.
class Screen {
  public:
    Screen() = default;
    explicit Screen(const Terminal& terminal) : terminal_(terminal) {}

    [[nodiscard]] const Terminal& terminal() const noexcept { return terminal_; }
    [[nodiscard]] Position cursor() const noexcept { return cursor_; }
    // The BBS's column: 0 once the last column has been written.
    [[nodiscard]] std::size_t column() const noexcept { return wrap_pending_ ? 0 : cursor_.column; }
    [[nodiscard]] bool wrap_pending() const noexcept { return wrap_pending_; }
    // The BBS's column when the cursor last went back to the start of a line.
    [[nodiscard]] std::size_t last_cr_column() const noexcept { return last_cr_column_; }
    // Lines begun since the screen was last cleared or the BBS last paused.
    [[nodiscard]] std::uint64_t lines() const noexcept { return lines_; }
    // Rows that have scrolled off the top since the start: with the cursor's
    // row, a row number that only ever grows as text goes down the screen.
    [[nodiscard]] std::uint64_t scrolled() const noexcept { return scrolled_; }
    [[nodiscard]] std::uint64_t absolute_row() const noexcept { return scrolled_ + cursor_.row; }

    // `count` glyphs written from the cursor on, as far as the row takes
    // them: returns how many went on it (at least one). A glyph after the
    // last column first takes the cursor to the next line, which may scroll.
    std::size_t write(std::size_t count) noexcept;
    // Where the last column has been written, the cursor goes to the start
    // of the next line, as the next glyph takes it; else nothing.
    void wrap() noexcept;
    // The start of the next line (CR LF).
    void new_line() noexcept;
    void carriage_return() noexcept;
    // One row down in the same column (a bare LF); scrolls on the last row.
    void line_feed() noexcept;
    // Moves that stop at the edges and never scroll.
    void up(std::size_t count) noexcept;
    void down(std::size_t count) noexcept;
    void left(std::size_t count) noexcept;
    void right(std::size_t count) noexcept;
    // To a place counted from the top left, kept within the screen.
    void place(std::size_t row, std::size_t column) noexcept;
    void clear() noexcept;
    void paused() noexcept { lines_ = 0; }
    void save() noexcept { saved_ = cursor_; }
    void restore() noexcept { place(saved_.row, saved_.column); }

  private:
    void next_row() noexcept;

    Terminal terminal_;
    Position cursor_;
    bool wrap_pending_ = false;
    bool returned_ = false;  // the last thing done was a carriage return
    std::size_t last_cr_column_ = 0;
    std::uint64_t lines_ = 0;
    std::uint64_t scrolled_ = 0;
    Position saved_;
};

}  // namespace wug::display
