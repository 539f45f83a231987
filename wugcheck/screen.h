#pragma once

// How text looks on a caller's 80-column screen, as wugcheck tells of it:
// the width of a line and the Ctrl-A codes in it, and the rows it fills
// (counted as display/rows.h counts them).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/at_codes.h"
#include "display/rows.h"
#include "display/screen.h"
#include "wugcheck/report.h"

namespace wug::wugcheck {

// The caller's screen every finding is measured on.
inline constexpr std::uint64_t screen_columns = display::Terminal{}.columns;
inline constexpr std::uint64_t screen_rows = display::Terminal{}.rows;

// Where shown text stands in the display file, which says what a clear
// screen in it wipes.
enum class Place : std::uint8_t { wug, header, footer };

// Shown text, fed in pieces as the display file has it, one line after
// another, through one parse: reports each line's unknown Ctrl-A codes, a Ctrl-A with no code
// after it, a file shown in place, a Ctrl-A Z and (in a WUG or footer) a
// clear screen, measures each line's width as the BBS shows it, and follows
// the rows the text fills. At the end of a header or WUG, end_text() tells
// of display toggles left off and (in a WUG) a rainbow left on.
class ShownText {
  public:
    ShownText(Report& report, Place place);
    ~ShownText();
    ShownText(const ShownText&) = delete;
    ShownText& operator=(const ShownText&) = delete;

    // A new WUG (or file) begins where the screen is at `from`.
    void restart(const display::ScreenState& from);
    // A line begins at `column` (characters before the shown text on the
    // file's line) of file line `line`.
    void begin_line(std::uint64_t line, std::uint64_t column);
    void feed(std::string_view shown);
    // The line is over; returns the columns it takes.
    std::uint64_t end_line();
    // Whether the last line holds an @-code whose width is its value's,
    // measured at its stand-in.
    [[nodiscard]] bool at_stand_in() const noexcept { return at_stand_in_; }
    // The header's or WUG's text is over.
    void end_text();
    [[nodiscard]] bool line_open() const noexcept { return line_open_; }
    // Where the screen is now.
    [[nodiscard]] display::ScreenState rows() const;

  private:
    struct Parse;
    void code(unsigned char byte, std::uint64_t offset);
    void at_code(const display::AtCode& found, std::uint64_t offset);
    void terminal_code(std::string_view start, bool kept, std::uint64_t offset);
    // The bytes 0x80 to 0x9F of `shown`, fed from `offset` on.
    void c1_bytes(std::string_view shown, std::uint64_t offset);
    // A clear screen by `what` at character `at`, of concern after the header.
    void clears(std::uint64_t at, std::string_view what);
    // The character on the file's line of the byte fed at `offset`, from 1.
    [[nodiscard]] std::uint64_t column_of(std::uint64_t offset) const noexcept;

    // Where a code was: the file line and the character on it.
    struct CodeAt {
        unsigned char code = 0;
        std::uint64_t line = 0;
        std::uint64_t at = 0;
    };

    Report& report_;
    Place place_;
    std::unique_ptr<Parse> parse_;
    std::vector<CodeAt> toggled_off_;  // display toggles off, in the order they went off
    CodeAt rainbow_;                   // the code that last turned the rainbow on
    std::string rainbow_code_;         // that code as typed, when it was an @-code
    bool ended_ = false;               // a Ctrl-A Z has ended the text
    std::uint64_t ended_at_ = 0;       // where, among the bytes fed
    std::uint64_t line_ = 0;
    // The byte after a Ctrl-A the last line ended on is no code of that
    // line's: it was told of at its end.
    bool skip_code_ = false;
    bool line_open_ = false;
    // @-codes: the bytes fed since the start, where the line began among
    // them, and the @SYSONLY@ codes in force.
    std::uint64_t fed_ = 0;
    std::uint64_t line_offset_ = 0;
    std::uint64_t line_column_ = 0;
    bool at_stand_in_ = false;
    std::vector<CodeAt> sysop_only_;
    // The bytes 0x80 to 0x9F on the line: how many, and the first.
    std::uint64_t c1_count_ = 0;
    CodeAt c1_first_;
    bool code_byte_next_ = false;  // the byte after a Ctrl-A, which is no text
};

// The display file around each WUG of `datafile`, its header and footer
// read as vornwug copies them.
[[nodiscard]] std::unique_ptr<display::Surroundings> surroundings_for_datafile(const std::string& datafile);

}  // namespace wug::wugcheck
