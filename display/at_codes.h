#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wug::display {

// The longest @-code the BBS takes: both @ and a name of up to 126 bytes. Text
// holding this many bytes from an @ on, or a line end, is enough to tell
// whether a code starts there.
inline constexpr std::size_t max_at_code_length = 128;
// The most of a line after @CENTER@ that the BBS centres.
inline constexpr std::size_t max_centred_line = 255;
// Our bound on a modifier's width and on the numbers of the cursor codes, so
// that a short code cannot ask for a huge expansion; no screen is wider.
inline constexpr unsigned max_at_code_number = 255;
inline constexpr std::size_t default_screen_width = 80;

enum class AtKind : std::uint8_t {
    control,    // acts on the screen or on the reading: `control` says how
    hot_spot,   // a mouse hot spot: its text (`argument`) is shown, its keys are not
    file,       // shows another file in place: `file` says how, `argument` names it
    section,    // starts or ends text some callers do not see: `section` says which
    invisible,  // nothing on the screen: pauses, delays, hot-spot state, abort, pacing, bells, and
                // values the BBS leaves empty in a display file (@MSG_VOTED@, @STATS.x@ it has no x for)
    runs,       // would run a program or script, change state or hang up: never run, nothing shown
    value,      // a value of the board, the caller or the clock: shown as a stand-in
};

enum class Control : std::uint8_t {
    none,
    eof,                     // nothing after it in the file is shown
    clear,                   // clear and home; the CR and LF bytes right after the code are skipped
    cls,                     // clear and home; the line end after it is kept
    center,                  // the rest of the line centred: see expand_centred_line()
    gotoxy,                  // cursor to `column`, `row` (1-based, 0 taken as 1)
    up,                      // cursor `count` rows up
    down,                    // cursor `count` rows down
    left,                    // cursor `count` columns left
    right,                   // cursor `count` columns right
    home,                    // cursor to the top left
    push_xy,                 // keep the cursor position
    pop_xy,                  // back to the kept position
    clear_line,              // the whole line, cursor to the first column
    clear_to_end_of_line,    // @CLR2EOL@, @CLREOL@
    clear_to_end_of_screen,  // @CLR2EOS@
    pos,                     // spaces up to `column` (1-based): expand() gives them
    fill,                    // `argument` repeated up to the last column but one: expand() gives it
    crlf,                    // a new line
    wrap,                    // a new line at the last column but one, from here on
    wrap_off,
    word_wrap,  // word-wrap the rest of the file to the screen
    truncate,   // printed characters from the last column but one on are dropped
    truncate_off,
    nocode,               // no @-codes for the rest of the file
    pcboard_colours_on,   // @XON@: the other system's @Xnn colour codes on
    pcboard_colours_off,  // @XOFF@
    ctrl_a,               // each byte of `argument` as the byte after a Ctrl-A
    at,                   // an @: expand() gives it
    character,            // `code_point`: expand() gives its CP437 stand-in
    wide_text,            // `argument` double wide: expand() gives it
    // Of the codes that print nothing or would run something: what they
    // change for the rest of the call.
    rainbow,     // the rest in the rainbow's colours
    hang_up,     // the caller is gone: nothing after it is shown
    set_string,  // `argument` is what @STR@ shows from here on
    bell,        // a bell, which a width modifier counts as a column
};

enum class Section : std::uint8_t {
    none,
    sysonly,      // toggles: what follows is hidden from callers who are not sysops
    ifsec,        // what follows only for callers meeting `argument`, an access requirement
    else_branch,  // the other branch of @IFSEC@
    endif,        // shown to all again
    show,         // shown again (to callers meeting `argument`, if any)
};

enum class FileCode : std::uint8_t {
    none,
    include,    // @INCLUDE:file@: in place, no new line before it
    type,       // @TYPE:file@: a new line first unless on the top row
    menu,       // @MENU:name@: from the BBS's menu folder
    cond_menu,  // @CONDMENU:name@: as @MENU@, nothing when it is missing
};

// The format modifier after `-` or `|`.
enum class Modifier : std::uint8_t {
    none,
    left,    // L: padded with spaces to exactly the width, cut to it
    right,   // R
    centre,  // C
    zeros,   // Z: zeros on the left (at most 10 added), cut to the width
    wide,    // W: a space after each character; no width, no cut
    no_cut,  // >: not cut at the right margin; no padding
};

struct Format {
    Modifier modifier = Modifier::none;
    bool thousands = false;  // T: separators; a width only cuts
    bool upper = false;      // U: upper case; with a width also left-justified and padded
    // The digits given; for L, R and C without digits the whole code's length.
    std::optional<unsigned> width;

    friend bool operator==(const Format&, const Format&) = default;
};

// Where a value's stand-in comes from.
enum class Stamp : std::uint8_t {
    sample,    // the entry's sample
    date,      // local MM/DD/YY
    time,      // local hh:mm am
    datetime,  // local Www Mmm DD YYYY hh:mm am
    date_utc,  // the three in UTC
    time_utc,
    datetime_utc,
    datetime_zone,  // local, then a space and the TIMEZONE value
    strftime,       // the argument as a date format, local
    strftime_utc,   // and in UTC
    node_status,    // the status line of the node named by the argument
    duration,       // `amount` seconds in the format the argument's letter or `unit` picks
    bytes,          // `amount` bytes or credits, likewise
    ice,            // On or Off, as the caller's terminal shows bright backgrounds
    terminal_type,  // the caller's terminal as the BBS names it, by the same
};

enum class Match : std::uint8_t {
    exact,
    prefix,         // the name starts with the entry's; the rest is the argument
    prefix_digits,  // as prefix, and the rest is one or more digits
};

// One code the BBS knows.
struct AtCodeEntry {
    std::string_view name;  // upper case as the BBS compares it
    Match match = Match::exact;
    AtKind kind = AtKind::invisible;
    Control control = Control::none;
    Section section = Section::none;
    FileCode file = FileCode::none;
    // For values: the name the sysop's samples are kept under (an alias
    // has its code's) and the stand-in; for symbols their CP437 stand-in.
    std::string_view key;
    std::string_view sample;
    Stamp stamp = Stamp::sample;
    unsigned fixed_width = 0;      // the columns the BBS always prints it in; 0 when it fixes none
    bool right_justified = false;  // within them
    char32_t code_point = 0;       // a symbol's character
    // A duration's seconds or a byte count's bytes, and the letter of the
    // format the name alone prints (`NAME:x` picks another):
    // durations   h H:MM:SS   A H:MM:SS with the zero hours and minutes left off
    //             B H:MM with zero hours left off   F HH:MM:SS   T HH:MM
    //             M minutes   S seconds   C 9.1h / 1h / 5m   D 9.1 hours / 1 hour / 5 minutes
    //             V 9h 6m / 1h / 5m   W 9 hours 6 minutes / 1 hour / 1 minute
    // byte counts B bytes   K KiB   M MiB, one decimal   G GiB, two   V the
    //             largest of K, M and G that is at least 1, one decimal
    std::int64_t amount = 0;
    char unit = 0;
    // The BBS knows the name only while it lists a message or a file, or in
    // a build with JavaScript: in a display file it is shown as typed.
    bool as_typed = false;
};

// What the BBS's expander knows, by name, sorted.
[[nodiscard]] std::span<const AtCodeEntry> at_code_catalogue() noexcept;
// The codes the BBS's display loop matches itself, before its expander
// sees the name: exact names, without modifiers. Inside a @CENTER@ line
// they are unknown.
[[nodiscard]] std::span<const AtCodeEntry> display_loop_codes() noexcept;

// A code found at an @.
struct AtCode {
    AtKind kind = AtKind::invisible;
    Control control = Control::none;
    Section section = Section::none;
    FileCode file = FileCode::none;
    // The name as typed, without the @s and the modifier ("BBS",
    // "INCLUDE:%zmenu/head.msg"), and what follows the code's own name:
    // the file name, the access requirement, the FILL string, the hot
    // spot's text, the Ctrl-A letters. Both point into the text searched.
    std::string_view name;
    std::string_view argument;
    Format format;
    std::size_t length = 0;  // the bytes the code takes, both @ included
    unsigned count = 0;      // up, down, left, right
    unsigned column = 0;     // gotoxy, pos
    unsigned row = 0;        // gotoxy
    char32_t code_point = 0;
    // The catalogue's entry; none for a text-string identifier of the
    // BBS (a mixed-case name), a hot spot or Ctrl-A letters.
    const AtCodeEntry* entry = nullptr;
};

// Whether an @-code starts at the @ that begins `from_at`, an @ met as
// ordinary text (not the byte after a Ctrl-A, nor inside a Ctrl-A file name
// or an ANSI sequence), and what it is. `from_at` is the rest of the line or
// more; max_at_code_length bytes are enough. nullopt: no code, and the @ is
// shown as typed with reading going on at the next byte, so that an unknown
// name's closing @ may start a code (`@NOSUCH@BBS@`).
[[nodiscard]] std::optional<AtCode> find_at_code(std::string_view from_at);

// The sysop's view of the caller and the board: the clock for the date and
// time codes and the sysop's own values by name (the code's name, or the
// one its aliases share: "BBS" for @BOARDNAME@ too).
struct Samples {
    std::int64_t clock = 0;       // now, in seconds since 1970 UTC
    std::int64_t utc_offset = 0;  // the seconds the board's local time is ahead of UTC
    bool ice = false;             // the caller's terminal shows bright backgrounds
    std::map<std::string, std::string, std::less<>> values;
};

// Takes NAME=VALUE into the samples; false when there is no = or no name.
[[nodiscard]] bool add_sample(Samples& samples, std::string_view name_equals_value);

// A value's stand-in before any modifier: the sysop's sample, or ours, or
// the clock's, at the BBS's fixed width where it has one; empty for other
// kinds of code.
[[nodiscard]] std::string stand_in(const AtCode& code, const Samples& samples);

// What the code prints, in CP437, with the cursor at `column` (0 the first)
// on a screen `screen_width` columns wide: a value its stand-in, @AT@ and the
// character codes their character, a hot spot its text, @POS@ its spaces,
// @FILL@ its string repeated, with the modifiers applied and cut to end
// before the last column unless `>` says not. Empty for codes that print
// nothing. Show it with the colours of the moment; Ctrl-A codes in it (a
// sysop's sample may hold them) take effect.
[[nodiscard]] std::string expand(const AtCode& code, const Samples& samples, std::size_t column,
                                 std::size_t screen_width = default_screen_width);

// Whether the BBS decides how many columns the code prints (its modifier's
// width or the code's own fixed width), so that measuring it at the
// stand-in is exact; false for a value whose width is the value's.
[[nodiscard]] bool width_is_fixed(const AtCode& code);

// The line after @CENTER@ as the BBS centres it.
struct CentredLine {
    // The line with its @-codes expanded (unknown ones dropped), trailing
    // white space removed; it may hold Ctrl-A codes, which take no columns.
    std::string text;
    std::size_t length = 0;  // the bytes taken from `rest`, the line end after the line included
};

// `rest` is the text right after @CENTER@: up to the line end, at most
// max_centred_line bytes are centred. A simpler expander works there: names
// of up to 30 bytes, only a space refuses one, no hot spots or Ctrl-A
// letters, no double width, no margin cut; codes that print nothing drop.
[[nodiscard]] CentredLine expand_centred_line(std::string_view rest, const Samples& samples);

// The first column (0-based) of centred text `width` columns wide.
[[nodiscard]] std::size_t centred_column(std::size_t width,
                                         std::size_t screen_width = default_screen_width) noexcept;

}  // namespace wug::display
