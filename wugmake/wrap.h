#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wug::wugmake {

// Where finished datafile lines go, without their line ends.
class LineOut {
  public:
    virtual ~LineOut() = default;
    virtual void line(std::string_view cp437) = 0;
};

// Breaks one line of text into datafile lines of at most `columns` visible
// columns and at most `max_bytes` bytes, so that each is read back as one
// chunk. It is fed the line a cell at a time (a character, or a Ctrl-A code
// with the columns it moves the cursor) and the spaces between them, so a
// line of any length needs only one datafile line of memory.
//
// Lines break at spaces, which are dropped there; a word is broken only
// when it is longer than a whole line. Indentation is kept on the first
// line unless the word after it would not fit, and trailing spaces are
// dropped. A line that would begin with a separator mark gets a leading
// space, so it is never taken for a separator line.
class Wrapper {
  public:
    static constexpr std::size_t max_bytes = 79;

    Wrapper(std::size_t columns, LineOut& out) : columns_(columns), out_(out) {}

    void begin();
    void space(std::size_t count);
    // False, with nothing taken, for a cell that is wider than a whole line.
    [[nodiscard]] bool cell(std::string_view bytes, std::size_t columns);
    void end();
    // The datafile lines the last line became.
    [[nodiscard]] std::size_t pieces() const noexcept { return pieces_; }

  private:
    // What a line that starts with these bytes needs before them.
    static std::size_t lead_for(std::string_view start) noexcept;
    [[nodiscard]] bool fits(std::size_t lead, std::size_t columns, std::size_t bytes) const noexcept;
    [[nodiscard]] bool word_fits() const noexcept;
    void place_word();
    void emit_line();
    void break_word(std::size_t last_bytes, std::size_t last_columns);

    std::size_t columns_;
    LineOut& out_;
    std::string line_;  // the datafile line so far, words placed
    std::size_t line_columns_ = 0;
    std::size_t pending_ = 0;  // spaces between the line so far and the word
    std::string word_;         // the word being read, not yet placed
    std::size_t word_columns_ = 0;
    std::size_t pieces_ = 0;
};

}  // namespace wug::wugmake
