#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/byte_stream.h"
#include "wugmake/format_guess.h"

namespace wug::wugmake {

// What an input is read in at a time.
inline constexpr std::size_t block_size = std::size_t{64} * 1024;

// What a LineReader finds in a text, line by line, as CP437: a blank line
// (blanks alone: spaces, tabs, VT and FF), a line holding only % where
// those are looked for, or a line of text, given from its first character
// a cell and a space at a time.
class LineEvents {
  public:
    virtual ~LineEvents() = default;
    virtual void blank_line() = 0;
    virtual void percent_line() = 0;
    // A line's text begins: after a % where `after_percent`, then `blanks`
    // columns of blanks, then the VT and FF among them, in order.
    virtual void text_begins(bool after_percent, std::size_t blanks, std::string_view controls) = 0;
    virtual void space(std::size_t columns) = 0;
    // A character, or a Ctrl-A code with the columns it moves the cursor.
    virtual void cell(std::string_view bytes, std::size_t columns) = 0;
    virtual void text_ends() = 0;
    // A whole line of text in printable ASCII, its tabs made blanks and its
    // first character at `first`: true when taken so, false for it to come
    // again as the events above.
    virtual bool whole_line(std::string_view text, std::size_t first) = 0;
    // A character CP437 lacks, written as `text`.
    virtual void replaced(char32_t c, std::string_view text) = 0;
    // Bytes that are not UTF-8, written as ?.
    virtual void not_utf8() = 0;
    // The reading ends: the input cannot be read, or holds what no
    // datafile line can.
    virtual void failed(const std::string& message) = 0;
};

// Reads a text by the rules of a conversion: LF, CR LF and a lone CR each
// end a line; UTF-8 (unless the encoding is CP437) is decoded to CP437, a
// character it lacks written as a stand-in or ?, a byte order mark at the
// start passed over; the byte after a Ctrl-A is the code's own; a tab
// moves to the next multiple of 8 columns. Line by line, it tells `events`
// what it finds, until the end or until stopped.
class LineReader {
  public:
    // With `percent_lines`, a line holding only % (blanks after it
    // allowed) is one of its own.
    LineReader(Encoding encoding, bool percent_lines, std::string_view name, LineEvents& events)
        : encoding_(encoding), percent_lines_(percent_lines), name_(name), events_(events) {}

    // The whole input, a block at a time; false when the reading stopped.
    bool read(ByteSource& in);
    // The next bytes of the text.
    void take(std::string_view bytes);
    // A datafile's chunk that no entry shows. A line whose first pieces an
    // entry showed ends where such a chunk begins; its line was counted
    // then. A separator line is a % line.
    void pass_over(bool separator, bool ends_line);
    // The text has ended: its last line may have no line end.
    void finish();
    // The reading ends with a message about the byte taken last.
    void fail(std::string_view why);
    void stop() noexcept { stopped_ = true; }

    [[nodiscard]] bool stopped() const noexcept { return stopped_; }
    // The line being read, from 1.
    [[nodiscard]] std::uint64_t line() const noexcept { return line_; }

  private:
    enum class State { start, blank, percent, content };

    std::size_t take_whole_line(std::string_view rest);
    void raw(unsigned char byte);
    void end_line();
    void decode(unsigned char byte);
    void complete_sequence();
    void end_sequence();
    void character(char32_t c);
    void replace(char32_t c, std::string_view text);
    void invalid();
    void put(unsigned char byte);
    void blank(std::size_t columns);
    void cell(std::string_view bytes, std::size_t columns);
    void begin_content();
    void error(const std::string& message);

    Encoding encoding_;
    bool percent_lines_;
    std::string_view name_;
    LineEvents& events_;
    bool stopped_ = false;

    std::uint64_t line_ = 1;
    std::size_t raw_column_ = 0;  // bytes of this line so far, for messages
    bool pending_cr_ = false;

    bool at_file_start_ = true;
    bool code_byte_next_ = false;
    std::array<char, 4> sequence_{};  // a UTF-8 sequence begun
    std::size_t length_ = 0;          // its length
    std::size_t needed_ = 0;          // its bytes still to come

    State state_ = State::start;
    std::size_t prefix_ = 0;        // blank columns at the start of the line, after any %
    std::string leading_controls_;  // VT and FF among them, in order
    std::size_t column_ = 0;        // for tab stops
    bool code_held_ = false;        // a Ctrl-A, waiting for its code byte
    std::string expanded_;          // a whole line with its tabs as blanks
};

}  // namespace wug::wugmake
