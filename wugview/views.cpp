#include "wugview/views.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "display/cp437.h"
#include "display/cp437_from_unicode.h"

namespace wug::wugview {

namespace {

using display::Action;
using display::AnsiSequence;
using display::Attributes;

constexpr std::size_t last_column = screen_columns - 1;

std::size_t next_tab_stop(std::size_t column) { return std::min(last_column, (column / 8 + 1) * 8); }

// The first parameter of a cursor sequence: left out or 0 both mean 1.
std::size_t count_of(const AnsiSequence& sequence) {
    return std::max<std::size_t>(1, sequence.params.empty() ? 0 : sequence.params[0]);
}

// A cursor or erase sequence written anew with its counts and places kept
// within the caller's screen, so that a file cannot send a terminal a
// number of any size.
std::string within_screen(const AnsiSequence& sequence) {
    const auto param = [&sequence](std::size_t i) -> std::size_t {
        return i < sequence.params.size() ? sequence.params[i] : 0;
    };
    std::string out = "\x1b[";
    // A parameter left out stays left out: 0 and none mean the same.
    const auto put = [&out](std::size_t value, std::size_t most) {
        if (value != 0) out += std::to_string(std::min(value, most));
    };
    switch (sequence.final) {
        case 'A':
        case 'B':
            put(param(0), screen_rows);
            break;
        case 'C':
        case 'D':
            put(param(0), screen_columns);
            break;
        case 'H':
        case 'f':
            put(param(0), screen_rows);
            if (sequence.params.size() > 1) {
                out += ';';
                put(param(1), screen_columns);
            }
            break;
        default:
            put(param(0), 2);
            break;
    }
    out += sequence.final;
    return out;
}

bool clears_whole_screen(const AnsiSequence& sequence) {
    return sequence.final == 'J' && !sequence.params.empty() && sequence.params[0] == 2;
}

// ANSI for a terminal. Colours go out as the sixteen a BBS caller's terminal
// has: the bright foregrounds as 90-97 rather than bold, which many
// terminals draw as a heavier font in the same colour, and the bright
// backgrounds as 100-107.
class TerminalView final : public View {
  public:
    explicit TerminalView(bool no_clear) : no_clear_(no_clear) {}

    void begin_text() override {
        wanted_ = Attributes{};
        shown_.reset();
        column_ = 0;
        ended_column_ = 0;
        line_start_ = true;
        escaped_ = false;
        top_row_ = true;
    }
    [[nodiscard]] bool on_top_row() const override { return top_row_; }

    void end_text() override {
        if (escaped_) out_ += "\x1b[0m";
        shown_.reset();
        escaped_ = false;
        if (!line_start_) new_line();
    }

    void plain_line(std::string_view utf8) override {
        if (!line_start_) new_line();
        if (shown_) out_ += "\x1b[0m";
        shown_.reset();
        out_ += utf8;
        new_line();
    }

    void glyphs(std::string_view cp437) override {
        sync();
        display::append_screen_glyphs(out_, cp437);
        // The BBS counts columns as it goes and starts again at 0 after the
        // last one, where the terminal wraps.
        column_ = (column_ + cp437.size()) % screen_columns;
        line_start_ = false;
    }

    void attributes(const Attributes& now) override { wanted_ = now; }

    void action(Action what, unsigned count) override {
        switch (what) {
            case Action::new_line:
                new_line();
                return;
            case Action::carriage_return:
                out_ += '\r';
                ended_column_ = column_;
                column_ = 0;
                break;
            case Action::tab:
                out_ += '\t';
                column_ = next_tab_stop(column_);
                break;
            case Action::clear_screen:
                clear_screen("\x1b[2J");
                return;
            case Action::blank_line:
                if (column_ != 0) new_line();
                if (ended_column_ != 0) new_line();
                return;
            case Action::home:
                escape("\x1b[H");
                column_ = 0;
                top_row_ = true;
                break;
            case Action::clear_to_end_of_screen:
                sync();
                escape("\x1b[J");
                return;
            case Action::clear_to_end_of_line:
                sync();
                escape("\x1b[K");
                return;
            case Action::cursor_left:
                escape("\x1b[D");
                column_ -= std::min<std::size_t>(column_, 1);
                break;
            case Action::line_feed: {
                // A terminal takes LF as a new line, so the column is put back.
                const std::size_t column = column_;
                new_line();
                if (column > 0) right(column);
                line_start_ = column == 0;
                return;
            }
            case Action::conditional_new_line:
                if (column_ != 0) new_line();
                return;
            case Action::cursor_right:
                right(count);
                break;
            case Action::cursor_up:
                escape("\x1b[A");
                break;
            case Action::save_cursor:
                escape(
                    "\x1b"
                    "7");
                saved_column_ = column_;
                return;
            case Action::restore_cursor:
                escape(
                    "\x1b"
                    "8");
                column_ = saved_column_;
                break;
        }
        line_start_ = false;
    }

    [[nodiscard]] std::size_t cursor_column() const override { return column_; }

    void ansi(const AnsiSequence& sequence) override {
        // Colours go out as ours, from what the parser made of them: a BBS
        // caller's terminal shows ESC [ 1 ; 30 m as dark grey, where many
        // others would draw bold black on black.
        if (sequence.final == 'm') return;
        if (clears_whole_screen(sequence)) {
            clear_screen("\x1b[2J");
            return;
        }
        if (sequence.final == 'J' || sequence.final == 'K') sync();
        escape(within_screen(sequence));
        switch (sequence.final) {
            case 'H':
            case 'f': {
                const std::size_t column =
                    sequence.params.size() < 2 ? 1 : std::max<std::size_t>(sequence.params[1], 1);
                column_ = std::min(column - 1, last_column);
                break;
            }
            case 'C':
                column_ = std::min(column_ + count_of(sequence), last_column);
                break;
            case 'D':
                column_ -= std::min(column_, count_of(sequence));
                break;
            default:
                break;
        }
        if (sequence.final != 'J' && sequence.final != 'K') line_start_ = false;
    }

  private:
    void escape(std::string_view bytes) {
        out_ += bytes;
        escaped_ = true;
    }

    // The attributes go out only before something that shows them.
    void sync() {
        if (shown_ == wanted_) return;
        const unsigned fg = static_cast<unsigned>(wanted_.foreground) + (wanted_.high ? 90U : 30U);
        const unsigned bg =
            static_cast<unsigned>(wanted_.background) + (wanted_.bright_background ? 100U : 40U);
        escape("\x1b[0;" + std::to_string(fg) + ';' + std::to_string(bg) + (wanted_.blink ? ";5m" : "m"));
        shown_ = wanted_;
    }

    // CR LF, so that the line starts at column 1 whatever the terminal makes
    // of a line feed, and a file written from it is a DOS text file.
    void new_line() {
        out_ += "\r\n";
        ended_column_ = column_;
        column_ = 0;
        line_start_ = true;
        top_row_ = false;
    }

    // The terminal stops at the right margin; a count of more than the
    // screen is sent as the screen.
    void right(std::size_t count) {
        escape("\x1b[" + std::to_string(std::min(count, screen_columns)) + 'C');
        column_ = std::min(column_ + count, last_column);
    }

    void clear_screen(std::string_view clear) {
        if (no_clear_) {
            plain_line(clear_mark());
            return;
        }
        sync();
        escape(clear);
        // A BBS caller's terminal homes the cursor on a clear; not every
        // other terminal does.
        escape("\x1b[H");
        column_ = 0;
        line_start_ = true;
        top_row_ = true;
    }

    bool no_clear_;
    Attributes wanted_;
    std::optional<Attributes> shown_;  // none: the terminal's own
    std::size_t column_ = 0;
    std::size_t ended_column_ = 0;  // where the last line ended: 0 for an empty one
    bool line_start_ = true;        // nothing on the cursor's line yet
    bool escaped_ = false;          // an escape sequence went out for this text
    std::size_t saved_column_ = 0;  // by @PUSHXY@
    bool top_row_ = true;           // as far as the text has moved the cursor
};

// Text alone: Ctrl-A codes and escape sequences leave only what they put on
// the lines, so the cursor codes that make line ends and room make them here
// too, and a clear screen, which plain text cannot show, is marked.
class PlainView final : public View {
  public:
    void begin_text() override {
        column_ = 0;
        ended_column_ = 0;
        line_start_ = true;
        top_row_ = true;
    }
    [[nodiscard]] bool on_top_row() const override { return top_row_; }
    void end_text() override {
        if (!line_start_) new_line();
    }
    void plain_line(std::string_view utf8) override {
        if (!line_start_) new_line();
        out_ += utf8;
        new_line();
    }
    void glyphs(std::string_view cp437) override {
        display::append_screen_glyphs(out_, cp437);
        column_ = (column_ + cp437.size()) % screen_columns;
        line_start_ = false;
    }
    void attributes(const Attributes& /*now*/) override {}
    void action(Action what, unsigned count) override {
        switch (what) {
            case Action::new_line:
            case Action::line_feed:
                new_line();
                return;
            case Action::conditional_new_line:
                if (column_ != 0) new_line();
                return;
            case Action::blank_line:
                if (column_ != 0) new_line();
                if (ended_column_ != 0) new_line();
                return;
            case Action::clear_screen:
                plain_line(clear_mark());
                return;
            case Action::carriage_return:
                out_ += '\r';
                ended_column_ = column_;
                column_ = 0;
                break;
            case Action::tab:
                out_ += '\t';
                column_ = next_tab_stop(column_);
                break;
            case Action::cursor_right: {
                const std::size_t room = std::min<std::size_t>(count, last_column - column_);
                out_.append(room, ' ');
                column_ += room;
                break;
            }
            case Action::home:
            case Action::clear_to_end_of_screen:
            case Action::clear_to_end_of_line:
            case Action::cursor_left:
            case Action::cursor_up:
            case Action::save_cursor:
            case Action::restore_cursor:
                return;
        }
        line_start_ = false;
    }
    void ansi(const AnsiSequence& /*sequence*/) override {}
    [[nodiscard]] std::size_t cursor_column() const override { return column_; }

  private:
    void new_line() {
        out_ += '\n';
        ended_column_ = column_;
        column_ = 0;
        line_start_ = true;
        top_row_ = false;
    }
    std::size_t column_ = 0;
    std::size_t ended_column_ = 0;
    bool line_start_ = true;
    bool top_row_ = true;
};

// A cell's look as one number, so that runs of cells are found by comparing
// numbers: the foreground's palette index, the background's above it and
// blink above both.
constexpr std::uint16_t style_of(const Attributes& a) noexcept {
    const unsigned foreground = a.foreground_index();
    const unsigned background = a.background_index();
    return static_cast<std::uint16_t>(foreground | (background << 4U) | (a.blink ? 1U << 8U : 0U));
}
constexpr std::uint16_t plain_style = style_of(Attributes{});
constexpr std::size_t style_count = 1U << 9U;
// Above the colours, the page marks text that not every caller sees: the
// sysop's own (@SYSONLY@) and the two branches of @IFSEC@.
constexpr std::uint16_t sysop_only_mark = 1U << 9U;
constexpr std::uint16_t if_branch_mark = 1U << 10U;
constexpr std::uint16_t else_branch_mark = 1U << 11U;
constexpr std::uint16_t branch_marks = if_branch_mark | else_branch_mark;

// Text of a known longest size, kept without a pointer so a table of them is
// one block.
template <std::size_t Capacity>
struct ShortText {
    std::array<char, Capacity> bytes{};
    std::size_t size = 0;

    constexpr void append(std::string_view text) {
        for (const char c : text) bytes.at(size++) = c;
    }
};

// A glyph in a page: its UTF-8 form, the characters HTML gives a meaning as
// references.
using PageGlyph = ShortText<8>;

void append_escaped(std::string& out, char32_t c) {
    switch (c) {
        case U'<':
            out += "&lt;";
            break;
        case U'>':
            out += "&gt;";
            break;
        case U'&':
            out += "&amp;";
            break;
        case U'"':
            out += "&quot;";
            break;
        case U'\'':
            out += "&#39;";
            break;
        default:
            display::append_utf8(out, c);
    }
}

// Each CP437 byte as a page shows it; 0, which is no glyph, is the blank of
// a cell never written.
const std::array<PageGlyph, 256>& page_glyphs() {
    static const std::array<PageGlyph, 256> table = [] {
        std::array<PageGlyph, 256> glyphs{};
        std::string text;
        for (std::size_t byte = 0; byte < glyphs.size(); ++byte) {
            text.clear();
            append_escaped(text, byte == 0 ? U' ' : display::screen_glyph(static_cast<unsigned char>(byte)));
            glyphs[byte].append(text);
        }
        return glyphs;
    }();
    return table;
}

constexpr std::string_view span_close = "</span>";

// The tag that opens a run of cells of one style: its colours where they are
// not the page's own, and blink, as CSS classes. The plain style has none.
using SpanOpen = ShortText<48>;

constexpr SpanOpen make_span_open(std::uint16_t style) {
    SpanOpen open;
    const unsigned foreground = style & 15U;
    const unsigned background = (style >> 4U) & 15U;
    const bool blink = ((style >> 8U) & 1U) != 0;
    std::string_view gap;
    const auto add = [&open, &gap](std::string_view name, unsigned number) {
        open.append(gap);
        open.append(name);
        if (number >= 10) open.append("1");
        const std::string_view digits = "0123456789";
        open.append(digits.substr(number % 10, 1));
        gap = " ";
    };
    open.append("<span class=\"");
    if (foreground != Attributes{}.foreground_index()) add("f", foreground);
    if (background != 0) add("b", background);
    if (blink) {
        open.append(gap);
        open.append("blink");
        gap = " ";
    }
    for (const auto& [mark, name] : {std::pair{sysop_only_mark, std::string_view("sysonly")},
                                     std::pair{if_branch_mark, std::string_view("ifsec")},
                                     std::pair{else_branch_mark, std::string_view("else")}}) {
        if ((style & mark) == 0) continue;
        open.append(gap);
        open.append(name);
        gap = " ";
    }
    open.append("\">");
    return open;
}

constexpr std::array<SpanOpen, style_count> make_span_opens() {
    std::array<SpanOpen, style_count> opens{};
    for (std::size_t style = 0; style < style_count; ++style) {
        if (style != plain_style) opens.at(style) = make_span_open(static_cast<std::uint16_t>(style));
    }
    return opens;
}

constexpr std::array<SpanOpen, style_count> span_opens = make_span_opens();

// UTF-8 to code points, for our own lines: a byte that does not begin a
// well-formed character stands for itself as U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view text) {
    std::vector<char32_t> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            length = 1;
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07U;
        }
        bool ok = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            ok = (next & 0xC0U) == 0x80U;
            c = (c << 6) | (next & 0x3FU);
        }
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && c >= smallest[length] && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        out.push_back(ok ? c : U'\uFFFD');
        i += ok ? length : 1;
    }
    return out;
}

// Each file's screen kept as cells, rows scrolling out of the top as a
// terminal's would, so cursor codes land where the BBS puts them. Rows that
// have scrolled away can no longer change and are written out at once, so a
// long file needs no more memory than a screen. What a row is written as is
// the page's or the art file's.
class CellView : public View {
  public:
    explicit CellView(bool no_clear) : no_clear_(no_clear) {}

    void begin_file() override {
        open_file();
        rows_in_use_ = 0;
        row_ = 0;
        column_ = 0;
        pending_wrap_ = false;
        ensure_row();
    }
    void end_file() override {
        // Empty rows below the cursor were never reached by the text, and an
        // empty cursor row is only where more text would have gone.
        while (rows_in_use_ > row_ + 1 && row(rows_in_use_ - 1).length == 0) --rows_in_use_;
        if (rows_in_use_ == row_ + 1 && row(row_).length == 0) --rows_in_use_;
        for (std::size_t i = 0; i < rows_in_use_; ++i) write_row(row(i));
        rows_in_use_ = 0;
        close_file();
    }

    void begin_text() override {
        style_ = plain_style;
        ended_column_ = 0;
        marks_ = 0;
    }

    void at_code(const display::AtCode& code, std::uint64_t /*offset*/) override {
        if (code.kind != display::AtKind::section) return;
        switch (code.section) {
            case display::Section::sysonly:
                marks_ ^= sysop_only_mark;
                break;
            case display::Section::ifsec:
                marks_ = static_cast<std::uint16_t>((marks_ & ~branch_marks) | if_branch_mark);
                break;
            case display::Section::else_branch:
                marks_ = static_cast<std::uint16_t>((marks_ & ~branch_marks) | else_branch_mark);
                break;
            case display::Section::endif:
                marks_ = static_cast<std::uint16_t>(marks_ & ~branch_marks);
                break;
            case display::Section::show:
            case display::Section::none:
                break;
        }
    }
    void end_text() override {
        to_fresh_line();
        style_ = plain_style;
    }

    void plain_line(std::string_view utf8) override {
        to_fresh_line();
        const std::uint16_t kept = style_;
        style_ = plain_style;
        for (const char32_t c : decode_utf8(utf8)) {
            put(c < 0x80 ? static_cast<std::uint32_t>(c) : own_glyph + static_cast<std::uint32_t>(c));
        }
        style_ = kept;
        new_line();
    }

    void glyphs(std::string_view cp437) override {
        // As many as fit on the cursor's row at a time.
        while (!cp437.empty()) {
            if (pending_wrap_) new_line();
            Row& here = row(row_);
            reach_column(here);
            const std::size_t count = std::min(cp437.size(), screen_columns - column_);
            const auto style = static_cast<std::uint16_t>(style_ | marks_);
            for (std::size_t i = 0; i < count; ++i) {
                const auto byte = static_cast<unsigned char>(cp437[i]);
                here.cells[column_ + i] = Cell{byte, byte == 0 ? plain_style : style};
            }
            here.length = std::max(here.length, column_ + count);
            cp437.remove_prefix(count);
            column_ += count;
            if (column_ == screen_columns) {
                column_ = last_column;
                pending_wrap_ = true;
            }
        }
    }
    void attributes(const Attributes& now) override { style_ = style_of(now); }

    void action(Action what, unsigned count) override {
        switch (what) {
            case Action::new_line:
                new_line();
                return;
            case Action::line_feed:
                down();
                break;
            case Action::carriage_return:
                ended_column_ = bbs_column();
                column_ = 0;
                break;
            case Action::tab:
                column_ = next_tab_stop(column_);
                break;
            case Action::cursor_right:
                column_ = std::min(column_ + count, last_column);
                break;
            case Action::cursor_left:
                column_ -= std::min<std::size_t>(column_, 1);
                break;
            case Action::home:
                row_ = 0;
                column_ = 0;
                break;
            case Action::clear_to_end_of_line:
                erase_line_from_cursor();
                break;
            case Action::clear_to_end_of_screen:
                erase_line_from_cursor();
                rows_in_use_ = row_ + 1;
                break;
            case Action::conditional_new_line:
                // After the last column the BBS counts from 0 again.
                if (bbs_column() != 0) new_line();
                return;
            case Action::blank_line:
                if (bbs_column() != 0) new_line();
                if (ended_column_ != 0) new_line();
                return;
            case Action::clear_screen:
                if (no_clear_) {
                    plain_line(clear_mark());
                    return;
                }
                rows_in_use_ = 0;
                row_ = 0;
                column_ = 0;
                ensure_row();
                break;
            case Action::cursor_up:
                row_ -= std::min<std::size_t>(row_, 1);
                break;
            case Action::save_cursor:
                saved_row_ = row_;
                saved_column_ = bbs_column();
                return;
            case Action::restore_cursor:
                // Rows that scrolled away took the kept place up with them.
                row_ = std::min(saved_row_, std::max<std::size_t>(rows_in_use_, 1) - 1);
                column_ = saved_column_;
                break;
        }
        pending_wrap_ = false;
    }

    [[nodiscard]] std::size_t cursor_column() const override { return bbs_column(); }
    [[nodiscard]] bool on_top_row() const override { return row_ == 0; }

    // Colours come through attributes(); a page has no cursor to move.
    void ansi(const AnsiSequence& /*sequence*/) override {}

  protected:
    // Glyphs of our own lines beyond ASCII are kept as this plus the code
    // point, apart from the CP437 bytes of display text.
    static constexpr std::uint32_t own_glyph = 0x100;

    struct Cell {
        std::uint32_t glyph = 0;  // a CP437 byte (0: never written, a blank), or own_glyph plus a code point
        std::uint16_t style = plain_style;
    };
    struct Row {
        std::array<Cell, screen_columns> cells;
        std::size_t length = 0;  // the cells in the row; those after them are not
    };

    virtual void open_file() {}
    virtual void close_file() {}
    virtual void write_row(const Row& line) = 0;

  private:
    // Row `i` of the screen, 0 at the top.
    Row& row(std::size_t i) { return rows_[(top_ + i) % screen_rows]; }

    void ensure_row() {
        while (rows_in_use_ <= row_) row(rows_in_use_++).length = 0;
    }

    void down() {
        ++row_;
        if (row_ == screen_rows) {
            write_row(row(0));
            top_ = (top_ + 1) % screen_rows;
            --rows_in_use_;
            --row_;
        }
        ensure_row();
    }

    void new_line() {
        ended_column_ = bbs_column();
        column_ = 0;
        pending_wrap_ = false;
        down();
    }

    // The column as the BBS counts it, which starts again at 0 once the
    // last column has been written.
    [[nodiscard]] std::size_t bbs_column() const noexcept { return pending_wrap_ ? 0 : column_; }

    void to_fresh_line() {
        if (column_ != 0 || pending_wrap_ || row(row_).length != 0) new_line();
    }

    // Cells skipped over on the way to the cursor are blanks.
    void reach_column(Row& here) const {
        if (here.length < column_) {
            std::fill(here.cells.begin() + static_cast<std::ptrdiff_t>(here.length),
                      here.cells.begin() + static_cast<std::ptrdiff_t>(column_), Cell{});
            here.length = column_;
        }
    }

    void put(std::uint32_t glyph) {
        if (pending_wrap_) new_line();
        Row& here = row(row_);
        reach_column(here);
        here.cells[column_] = glyph == 0 ? Cell{} : Cell{glyph, style_};
        here.length = std::max(here.length, column_ + 1);
        if (column_ == last_column) {
            pending_wrap_ = true;
        } else {
            ++column_;
        }
    }

    void erase_line_from_cursor() {
        Row& here = row(row_);
        here.length = std::min(here.length, column_);
    }

    bool no_clear_;
    // The screen, a ring: its top row is rows_[top_], and rows_in_use_ rows
    // from there have been reached.
    std::array<Row, screen_rows> rows_;
    std::size_t top_ = 0;
    std::size_t rows_in_use_ = 0;
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    bool pending_wrap_ = false;     // the last column was written: the next glyph wraps
    std::size_t ended_column_ = 0;  // where the last line ended: 0 for an empty one
    std::uint16_t style_ = plain_style;
    std::size_t saved_row_ = 0;  // by @PUSHXY@
    std::size_t saved_column_ = 0;
    std::uint16_t marks_ = 0;  // of the sections the text is in
};

// A page: one <pre> for each file, its rows as text in spans of CSS classes.
class HtmlView final : public CellView {
  public:
    explicit HtmlView(bool no_clear) : CellView(no_clear) {}

    void begin_document() override {
        out_ +=
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<title>wugview</title>\n<style>\n"
            "body { background: #000000; color: #AAAAAA; margin: 0; padding: 8px; }\n"
            "pre { font-family: monospace; font-size: 16px; line-height: 18px; width: 80ch;"
            " margin: 0 0 18px 0; white-space: pre; overflow: hidden; }\n";
        for (std::size_t i = 0; i < display::palette_hex.size(); ++i) {
            const std::string number = std::to_string(i);
            for (const std::string_view kind : {".f", ".b"}) {
                out_ += kind;
                out_ += number;
                out_ += kind == ".f" ? " { color: " : " { background-color: ";
                out_ += display::palette_hex[i];
                out_ += "; }\n";
            }
        }
        out_ +=
            ".blink { animation: blink 1s step-end infinite; }\n"
            ".sysonly { text-decoration: underline dotted #FF55FF; }\n"
            ".ifsec { box-shadow: inset 0 2px #55FFFF; }\n"
            ".else { box-shadow: inset 0 2px #FFFF55; }\n"
            "@keyframes blink { 50% { color: transparent; } }\n"
            "</style>\n</head>\n<body>\n";
    }
    void end_document() override { out_ += "</body>\n</html>\n"; }

  private:
    // A newline straight after <pre> is not part of its text, so a first
    // row that is empty still shows.
    void open_file() override { out_ += "<pre>\n"; }
    void close_file() override { out_ += "</pre>\n"; }

    // The most a row's cells can write: each may close a span, open one and
    // show a glyph. Then the last span's close and the line end.
    static constexpr std::size_t row_text_capacity =
        screen_columns * (span_close.size() + SpanOpen{}.bytes.size() + PageGlyph{}.bytes.size()) +
        span_close.size() + 1;

    void write_row(const Row& line) override {
        std::size_t size = 0;
        // A text is copied at its capacity, a fixed size, and only its size
        // counted: what follows writes over the rest.
        const auto add = [this, &size](const auto& text) {
            std::copy(text.bytes.begin(), text.bytes.end(),
                      row_text_.begin() + static_cast<std::ptrdiff_t>(size));
            size += text.size;
        };
        const auto close = [this, &size] {
            std::copy(span_close.begin(), span_close.end(),
                      row_text_.begin() + static_cast<std::ptrdiff_t>(size));
            size += span_close.size();
        };
        const std::array<PageGlyph, 256>& glyph_text = page_glyphs();
        std::uint16_t open = plain_style;  // the style of the span open; plain: none is
        for (const Cell& cell : std::span(line.cells).first(line.length)) {
            if (cell.style != open) {
                if (open != plain_style) close();
                if (cell.style >= style_count) {
                    add(make_span_open(cell.style));
                } else if (cell.style != plain_style) {
                    add(span_opens[cell.style]);
                }
                open = cell.style;
            }
            if (cell.glyph < own_glyph) {
                add(glyph_text[cell.glyph]);
            } else {
                out_.append(row_text_.data(), size);
                size = 0;
                append_escaped(out_, cell.glyph - own_glyph);
            }
        }
        if (open != plain_style) close();
        row_text_[size++] = '\n';
        out_.append(row_text_.data(), size);
    }

    std::array<char, row_text_capacity> row_text_{};
};

// ANSI art as DOS drew it, for BBS software and art viewers that show .ans
// files: CP437 bytes, colours as SGR 0, 1 (high intensity), 5 (blink, the
// bright background of iCE colour) and 30-47, and each row's cells in order
// with CR LF after it, but for a row that fills all 80 columns, after which
// the viewer wraps by itself. No cursor moves, erases or UTF-8, which art
// viewers ignore or misdraw.
class AnsView final : public CellView {
  public:
    explicit AnsView(bool no_clear) : CellView(no_clear) {}

    // The viewer's own colours again at the end.
    void end_document() override {
        if (written_ != plain_sgr) out_ += "\x1b[0m";
        written_ = plain_sgr;
    }

  private:
    void write_row(const Row& line) override {
        for (const Cell& cell : std::span(line.cells).first(line.length)) {
            // Blink and the bright background are one bit here.
            const std::string wanted = sgr(cell.style);
            if (wanted != written_) out_ += wanted;
            written_ = wanted;
            out_ += byte_of(cell);
        }
        if (line.length < screen_columns) out_ += "\r\n";
    }

    // A cell's byte. The Ctrl-A and Ctrl-Z glyphs cannot be: the one is a
    // BBS's code and the other the end of the file, so they are written as
    // the nearest glyphs (0x02 and the arrowhead 0x10); those of our own
    // lines are written in CP437 where it has them.
    static char byte_of(const Cell& cell) {
        if (cell.glyph >= own_glyph) {
            const std::optional<unsigned char> byte = display::cp437_from_unicode(cell.glyph - own_glyph);
            return static_cast<char>(byte && *byte >= 0x20 ? *byte : '?');
        }
        switch (cell.glyph) {
            case 0x00:
                return ' ';
            case 0x01:
                return '\x02';
            case 0x1A:
                return '\x10';
            default:
                return static_cast<char>(cell.glyph);
        }
    }

    static std::string sgr(std::uint16_t style) {
        const unsigned foreground = style & 15U;
        const unsigned background = (style >> 4U) & 15U;
        const bool blink = ((style >> 8U) & 1U) != 0;
        std::string text = "\x1b[0";
        if (foreground >= 8) text += ";1";
        if (blink || background >= 8) text += ";5";
        return text + ";3" + std::to_string(foreground & 7U) + ";4" + std::to_string(background & 7U) + "m";
    }

    // What a viewer starts in, light grey on black.
    inline static const std::string plain_sgr = sgr(plain_style);
    std::string written_ = plain_sgr;  // the colours the viewer is in
};

}  // namespace

std::string_view clear_mark() {
    static const std::string dashes(screen_columns, '-');
    return dashes;
}

std::unique_ptr<View> make_view(Mode mode, bool no_clear) {
    switch (mode) {
        case Mode::plain:
            return std::make_unique<PlainView>();
        case Mode::html:
            return std::make_unique<HtmlView>(no_clear);
        case Mode::ans:
            return std::make_unique<AnsView>(no_clear);
        case Mode::terminal:
            break;
    }
    return std::make_unique<TerminalView>(no_clear);
}

}  // namespace wug::wugview
