#include "wugview/views.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "display/cp437.h"
#include "display/cp437_from_unicode.h"
#include "unicode/utf8.h"

namespace wug::wugview {

namespace {

using display::Action;
using display::Attributes;
using display::Position;
using display::Screen;

// The prompt the BBS shows while it waits for a key, in its colours, and
// what rubs it out again.
constexpr std::string_view pause_prompt = "[Hit a key] ";
constexpr Attributes pause_colours{display::Colour::red, display::Colour::black, true, false, false};

// ANSI for a terminal: the screen's cells as the BBS puts them there. The
// cursor is taken where the text next writes or erases by moves relative to
// where it is, down by CR LF, so that the picture comes out right on a
// terminal of any size and from any row it starts on. Colours go out as the
// sixteen a BBS caller's terminal has: the bright foregrounds as 90-97
// rather than bold, which many terminals draw as a heavier font in the same
// colour, and the bright backgrounds as 100-107.
class TerminalView final : public View {
  public:
    explicit TerminalView(bool no_clear) : no_clear_(no_clear) {}

    void begin_text() override {
        wanted_ = Attributes{};
        shown_.reset();
        escaped_ = false;
        start_afresh();
    }

    void end_text() override {
        go_to(target_);
        if (escaped_) out_ += "\x1b[0m";
        shown_.reset();
        escaped_ = false;
        if (written_ || at_.column != 0) out_ += "\r\n";
        written_ = false;
    }

    void plain_line(std::string_view utf8) override {
        go_to(target_);
        if (written_ || at_.column != 0) out_ += "\r\n";
        written_ = false;
        if (shown_) out_ += "\x1b[0m";
        shown_.reset();
        out_ += utf8;
        out_ += "\r\n";
        // What follows starts on this line as on a fresh screen.
        start_afresh();
    }

    void glyphs(std::string_view cp437, Position at) override {
        go_to({scrolled_ + at.row, at.column});
        sync();
        display::append_screen_glyphs(out_, cp437);
        written_ = true;
        at_.column = at.column + cp437.size();
        // At the right margin a terminal holds the cursor on the last column
        // or goes past it, as its width is: the next move starts afresh.
        if (at_.column >= screen_columns) column_known_ = false;
        target_ = at_;
    }

    void attributes(const Attributes& now) override { wanted_ = now; }

    void action(Action what, unsigned count, const Screen& screen) override {
        if (what == Action::scroll) {
            scrolled_ += count;
            return;
        }
        // The cursor held on the last column is where the glyphs before it
        // left the terminal's.
        target_ = {scrolled_ + screen.cursor().row,
                   screen.wrap_pending() ? screen_columns : screen.cursor().column};
        switch (what) {
            case Action::clear_screen:
                if (no_clear_) {
                    // The mark goes below what is on the terminal.
                    target_ = at_;
                    plain_line(clear_mark());
                    return;
                }
                sync();
                // A BBS caller's terminal homes the cursor on a clear; not
                // every other terminal does.
                escape("\x1b[2J\x1b[H");
                start_afresh();
                break;
            case Action::clear_to_end_of_screen:
                erase("\x1b[J");
                break;
            case Action::clear_to_start_of_screen:
                erase("\x1b[1J");
                break;
            case Action::clear_to_end_of_line:
                erase("\x1b[K");
                break;
            case Action::clear_to_start_of_line:
                erase("\x1b[1K");
                break;
            case Action::clear_line:
                erase("\x1b[2K");
                break;
            case Action::pause: {
                // The prompt on its line, then rubbed out, as the BBS sends it.
                go_to(target_);
                const Attributes kept = wanted_;
                wanted_ = pause_colours;
                sync();
                out_ += pause_prompt;
                for (std::size_t i = 0; i < pause_prompt.size(); ++i) out_ += "\b \b";
                wanted_ = kept;
                break;
            }
            default:
                break;  // moves: the cursor goes there when it is next needed
        }
    }

  private:
    struct Place {
        std::uint64_t row = 0;  // counted as Screen::absolute_row()
        std::size_t column = 0;
    };

    // The terminal's cursor and the screen's both at the top left.
    void start_afresh() {
        scrolled_ = 0;
        at_ = {};
        target_ = {};
        column_known_ = true;
    }

    void escape(std::string_view bytes) {
        out_ += bytes;
        escaped_ = true;
    }

    void erase(std::string_view sequence) {
        go_to(target_);
        sync();
        escape(sequence);
        written_ = true;
    }

    void go_to(const Place& to) {
        if (to.row == at_.row && to.column == at_.column) return;
        if (to.row > at_.row) {
            for (std::uint64_t i = at_.row; i < to.row; ++i) out_ += "\r\n";
            at_ = {to.row, 0};
            column_known_ = true;
            written_ = false;
        } else if (to.row < at_.row) {
            escape("\x1b[" + std::to_string(at_.row - to.row) + 'A');
            at_.row = to.row;
        }
        if (to.column == at_.column && column_known_) return;
        if (to.column == 0 || !column_known_) {
            out_ += '\r';
            at_.column = 0;
            column_known_ = true;
        }
        if (to.column > at_.column) {
            escape("\x1b[" + std::to_string(to.column - at_.column) + 'C');
        } else if (to.column < at_.column) {
            escape("\x1b[" + std::to_string(at_.column - to.column) + 'D');
        }
        at_.column = to.column;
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

    bool no_clear_;
    Attributes wanted_;
    std::optional<Attributes> shown_;  // none: the terminal's own
    bool escaped_ = false;             // an escape sequence went out for this text
    std::uint64_t scrolled_ = 0;       // rows the screen has scrolled, as told
    Place at_;                         // where the terminal's cursor is
    Place target_;                     // where the screen's cursor is
    bool column_known_ = true;         // false: somewhere at the right margin
    bool written_ = false;             // something is on the terminal's line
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
            unicode::append_utf8(out, c);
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

// Each text's screen kept as cells, as the screen's events place them;
// rows that scroll off the top can no longer change and are written out at
// once, so a long file needs no more memory than a screen. What a row is
// written as is the page's, the art file's or plain text's.
class CellView : public View {
  public:
    explicit CellView(bool no_clear) : no_clear_(no_clear) {}

    void begin_file() override { open_file(); }
    void end_file() override { close_file(); }

    void begin_text() override {
        style_ = plain_style;
        marks_ = 0;
        rows_in_use_ = 0;
        passed_ = 0;
        top_ = 0;
        paused_ = false;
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
        write_screen();
        style_ = plain_style;
    }

    void plain_line(std::string_view utf8) override {
        write_screen();
        Row line;
        // A byte that begins no well-formed character stands for itself as U+FFFD.
        std::size_t i = 0;
        while (i < utf8.size() && line.length < line.cells.size()) {
            const std::optional<unicode::Decoded> decoded = unicode::decode(utf8.substr(i));
            const char32_t c = decoded ? decoded->code_point : U'\uFFFD';
            i += decoded ? decoded->length : 1;
            const std::uint32_t glyph =
                c < 0x80 ? static_cast<std::uint32_t>(c) : own_glyph + static_cast<std::uint32_t>(c);
            line.cells.at(line.length++) = Cell{glyph, plain_style};
        }
        write_row(line);
    }

    void glyphs(std::string_view cp437, Position at) override {
        Row& here = reach(at.row);
        const std::size_t column = std::min(at.column, here.cells.size());
        const std::size_t count = std::min(cp437.size(), here.cells.size() - column);
        blank_up_to(here, column);
        const auto style = static_cast<std::uint16_t>(style_ | marks_);
        for (std::size_t i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(cp437[i]);
            here.cells.at(column + i) = Cell{byte, byte == 0 ? plain_style : style};
        }
        here.length = std::max(here.length, column + count);
    }
    void attributes(const Attributes& now) override { style_ = style_of(now); }

    void action(Action what, unsigned count, const Screen& screen) override {
        const Position cursor = screen.cursor();
        switch (what) {
            case Action::scroll:
                for (unsigned i = 0; i < count; ++i) scroll();
                return;
            case Action::clear_screen:
                // The screen the caller was asked to read before the clear
                // stays in the view, as does every screen with --no-clear,
                // each above the mark of its clear.
                if (no_clear_ || paused_) {
                    write_screen();
                    clear_marked();
                } else {
                    rows_in_use_ = 0;
                    top_ = 0;
                }
                passed_ = 0;
                paused_ = false;
                return;
            case Action::clear_to_end_of_line:
                cut(reach(cursor.row), cursor.column);
                break;
            case Action::clear_to_start_of_line:
                blank(reach(cursor.row), cursor.column + 1);
                break;
            case Action::clear_line:
                reach(cursor.row).length = 0;
                break;
            case Action::clear_to_end_of_screen:
                cut(reach(cursor.row), cursor.column);
                rows_in_use_ = cursor.row + 1;
                passed_ = std::min(passed_, cursor.row);
                return;
            case Action::clear_to_start_of_screen:
                for (std::size_t i = 0; i < cursor.row; ++i) reach(i).length = 0;
                blank(reach(cursor.row), cursor.column + 1);
                break;
            case Action::pause: {
                // The BBS rubs its prompt out again: the cells it took are
                // blanks. The screen the caller was asked to read stays in
                // the view at a clear.
                Row& here = reach(cursor.row);
                const std::size_t end = std::min(here.cells.size(), cursor.column + pause_prompt.size());
                if (end >= here.length) {
                    cut(here, cursor.column);
                } else if (cursor.column < here.length) {
                    std::fill(here.cells.begin() + static_cast<std::ptrdiff_t>(cursor.column),
                              here.cells.begin() + static_cast<std::ptrdiff_t>(end), Cell{});
                }
                paused_ = true;
                break;
            }
            default:
                break;
        }
        // Rows the cursor reaches are the screen's, written to or not; those
        // a line end has passed stay in the view.
        (void)reach(cursor.row);
        if (what == Action::new_line || what == Action::line_feed || what == Action::pause)
            passed_ = std::max(passed_, cursor.row);
    }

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
    // Between the screens before and after a clear.
    virtual void clear_marked() { plain_line(clear_mark()); }

  private:
    static constexpr std::size_t rows = display::Terminal{}.rows;

    // Row `i` of the screen, 0 at the top.
    Row& row(std::size_t i) { return rows_.at((top_ + i) % rows); }

    // Row `i`, and those above it, in use.
    Row& reach(std::size_t i) {
        i = std::min(i, rows - 1);
        while (rows_in_use_ <= i) row(rows_in_use_++).length = 0;
        return row(i);
    }

    void scroll() {
        if (rows_in_use_ > 0) {
            write_row(row(0));
            --rows_in_use_;
        }
        passed_ -= std::min<std::size_t>(passed_, 1);
        top_ = (top_ + 1) % rows;
    }

    // The rows in use, but for empty ones no line end has passed, which are
    // only where more text would have gone; the screen is empty after.
    void write_screen() {
        while (rows_in_use_ > passed_ && row(rows_in_use_ - 1).length == 0) --rows_in_use_;
        for (std::size_t i = 0; i < rows_in_use_; ++i) write_row(row(i));
        rows_in_use_ = 0;
        top_ = 0;
        passed_ = 0;
    }

    // Cells skipped over on the way to `column` are blanks.
    static void blank_up_to(Row& here, std::size_t column) {
        if (here.length < column) {
            std::fill(here.cells.begin() + static_cast<std::ptrdiff_t>(here.length),
                      here.cells.begin() + static_cast<std::ptrdiff_t>(column), Cell{});
            here.length = column;
        }
    }
    static void blank(Row& here, std::size_t end) {
        end = std::min(end, here.length);
        std::fill(here.cells.begin(), here.cells.begin() + static_cast<std::ptrdiff_t>(end), Cell{});
    }
    static void cut(Row& here, std::size_t column) { here.length = std::min(here.length, column); }

    bool no_clear_;
    // The screen, a ring: its top row is rows_[top_], and rows_in_use_ rows
    // from there have been reached.
    std::array<Row, rows> rows_;
    std::size_t top_ = 0;
    std::size_t rows_in_use_ = 0;
    std::size_t passed_ = 0;  // the rows above this one a line end has passed
    std::uint16_t style_ = plain_style;
    std::uint16_t marks_ = 0;  // of the sections the text is in
    bool paused_ = false;      // the BBS waited for a key since the last clear
};

// Text alone, as the screen holds it: what the cursor codes put where they
// put it, a row a line, and a clear screen, which plain text cannot show,
// marked.
class PlainView final : public CellView {
  public:
    PlainView() : CellView(true) {}

  private:
    void write_row(const Row& line) override {
        for (const Cell& cell : std::span(line.cells).first(line.length)) {
            if (cell.glyph == 0) {
                out_ += ' ';
            } else if (cell.glyph < own_glyph) {
                const char byte = static_cast<char>(cell.glyph);
                display::append_screen_glyphs(out_, std::string_view(&byte, 1));
            } else {
                unicode::append_utf8(out_, cell.glyph - own_glyph);
            }
        }
        out_ += '\n';
    }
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
        written_style_ = plain_style;
    }

  private:
    void write_row(const Row& line) override {
        for (const Cell& cell : std::span(line.cells).first(line.length)) {
            // Blink and the bright background are one bit here, so two
            // styles may come to the same colours.
            if (cell.style != written_style_) {
                written_style_ = cell.style;
                std::string wanted = sgr(cell.style);
                if (wanted != written_) {
                    out_ += wanted;
                    written_ = std::move(wanted);
                }
            }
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
    std::string written_ = plain_sgr;            // the colours the viewer is in
    std::uint16_t written_style_ = plain_style;  // a style they show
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
