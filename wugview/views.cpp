#include "wugview/views.h"

#include <algorithm>
#include <array>
#include <optional>

#include "display/cp437.h"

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
        line_start_ = true;
        escaped_ = false;
    }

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
        for (const char c : cp437) out_ += display::cp437_utf8(static_cast<unsigned char>(c));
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
                column_ = 0;
                break;
            case Action::tab:
                out_ += '\t';
                column_ = next_tab_stop(column_);
                break;
            case Action::clear_screen:
                clear_screen("\x1b[2J");
                return;
            case Action::home:
                escape("\x1b[H");
                column_ = 0;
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
        }
        line_start_ = false;
    }

    void ansi(const AnsiSequence& sequence) override {
        // Colours go out as ours, from what the parser made of them: a BBS
        // caller's terminal shows ESC [ 1 ; 30 m as dark grey, where many
        // others would draw bold black on black.
        if (sequence.final == 'm') return;
        if (clears_whole_screen(sequence)) {
            clear_screen(sequence.bytes);
            return;
        }
        if (sequence.final == 'J' || sequence.final == 'K') sync();
        escape(sequence.bytes);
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

    void new_line() {
        out_ += '\n';
        column_ = 0;
        line_start_ = true;
    }

    void right(std::size_t count) {
        escape("\x1b[" + std::to_string(count) + 'C');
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
    }

    bool no_clear_;
    Attributes wanted_;
    std::optional<Attributes> shown_;  // none: the terminal's own
    std::size_t column_ = 0;
    bool line_start_ = true;  // nothing on the cursor's line yet
    bool escaped_ = false;    // an escape sequence went out for this text
};

// Text alone: Ctrl-A codes and escape sequences leave only what they put on
// the lines, so the cursor codes that make line ends and room make them here
// too, and a clear screen, which plain text cannot show, is marked.
class PlainView final : public View {
  public:
    void begin_text() override {
        column_ = 0;
        line_start_ = true;
    }
    void end_text() override {
        if (!line_start_) new_line();
    }
    void plain_line(std::string_view utf8) override {
        if (!line_start_) new_line();
        out_ += utf8;
        new_line();
    }
    void glyphs(std::string_view cp437) override {
        display::append_cp437_as_utf8(out_, cp437);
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
            case Action::clear_screen:
                plain_line(clear_mark());
                return;
            case Action::carriage_return:
                out_ += '\r';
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
                return;
        }
        line_start_ = false;
    }
    void ansi(const AnsiSequence& /*sequence*/) override {}

  private:
    void new_line() {
        out_ += '\n';
        column_ = 0;
        line_start_ = true;
    }
    std::size_t column_ = 0;
    bool line_start_ = true;
};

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

// A page: each file's screen is kept as cells, rows scrolling out of the
// top as a terminal's would, so cursor codes land where the BBS puts them.
// Rows that have scrolled away can no longer change and are written out at
// once, so a long file needs no more memory than a screen.
class HtmlView final : public View {
  public:
    explicit HtmlView(bool no_clear) : no_clear_(no_clear) {}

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
            "@keyframes blink { 50% { color: transparent; } }\n"
            "</style>\n</head>\n<body>\n";
    }
    void end_document() override { out_ += "</body>\n</html>\n"; }

    void begin_file() override {
        // A newline straight after <pre> is not part of its text, so a
        // first row that is empty still shows.
        out_ += "<pre>\n";
        rows_.clear();
        row_ = 0;
        column_ = 0;
        pending_wrap_ = false;
        ensure_row();
    }
    void end_file() override {
        // Empty rows below the cursor were never reached by the text, and an
        // empty cursor row is only where more text would have gone.
        while (rows_.size() > row_ + 1 && rows_.back().empty()) rows_.pop_back();
        if (rows_.size() == row_ + 1 && rows_.back().empty()) rows_.pop_back();
        for (const Row& row : rows_) write_row(row);
        rows_.clear();
        out_ += "</pre>\n";
    }

    void begin_text() override { attributes_ = Attributes{}; }
    void end_text() override {
        to_fresh_line();
        attributes_ = Attributes{};
    }

    void plain_line(std::string_view utf8) override {
        to_fresh_line();
        const Attributes kept = attributes_;
        attributes_ = Attributes{};
        for (const char32_t c : decode_utf8(utf8)) put(c);
        attributes_ = kept;
        new_line();
    }

    void glyphs(std::string_view cp437) override {
        for (const char c : cp437) put(display::cp437_to_unicode(static_cast<unsigned char>(c)));
    }
    void attributes(const Attributes& now) override { attributes_ = now; }

    void action(Action what, unsigned count) override {
        switch (what) {
            case Action::new_line:
                new_line();
                return;
            case Action::line_feed:
                down();
                break;
            case Action::carriage_return:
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
                rows_.resize(row_ + 1);
                break;
            case Action::conditional_new_line:
                // After the last column the BBS counts from 0 again.
                if (column_ != 0 && !pending_wrap_) new_line();
                return;
            case Action::clear_screen:
                if (no_clear_) {
                    plain_line(clear_mark());
                    return;
                }
                rows_.clear();
                row_ = 0;
                column_ = 0;
                ensure_row();
                break;
        }
        pending_wrap_ = false;
    }

    // Colours come through attributes(); a page has no cursor to move.
    void ansi(const AnsiSequence& /*sequence*/) override {}

  private:
    struct Cell {
        char32_t glyph = 0;  // 0: never written, a blank
        Attributes attributes;
    };
    using Row = std::vector<Cell>;

    void ensure_row() {
        while (rows_.size() <= row_) rows_.emplace_back();
    }

    void down() {
        ++row_;
        if (row_ == screen_rows) {
            write_row(rows_.front());
            rows_.pop_front();
            --row_;
        }
        ensure_row();
    }

    void new_line() {
        column_ = 0;
        pending_wrap_ = false;
        down();
    }

    void to_fresh_line() {
        if (column_ != 0 || pending_wrap_ || !rows_[row_].empty()) new_line();
    }

    void put(char32_t glyph) {
        if (pending_wrap_) new_line();
        Row& row = rows_[row_];
        if (row.size() <= column_) row.resize(column_ + 1);
        row[column_] = Cell{glyph, attributes_};
        if (column_ == last_column) {
            pending_wrap_ = true;
        } else {
            ++column_;
        }
    }

    void erase_line_from_cursor() {
        Row& row = rows_[row_];
        if (row.size() > column_) row.resize(column_);
    }

    void write_row(const Row& row) {
        std::size_t i = 0;
        while (i < row.size()) {
            const Attributes a = row[i].glyph == 0 ? Attributes{} : row[i].attributes;
            const bool plain = a == Attributes{};
            if (!plain) {
                out_ += "<span class=\"";
                append_classes(out_, a);
                out_ += "\">";
            }
            for (; i < row.size(); ++i) {
                const Cell& cell = row[i];
                const Attributes here = cell.glyph == 0 ? Attributes{} : cell.attributes;
                if (here != a) break;
                append_escaped(out_, cell.glyph == 0 ? U' ' : cell.glyph);
            }
            if (!plain) out_ += "</span>";
        }
        out_ += '\n';
    }

    // The CSS classes of a run of cells: its colours where they are not the
    // page's own, and blink.
    static void append_classes(std::string& out, const Attributes& a) {
        const auto add = [&out](std::string_view name, std::size_t number) {
            if (out.back() != '"') out += ' ';
            out += name;
            out += std::to_string(number);
        };
        if (a.foreground_index() != Attributes{}.foreground_index()) add("f", a.foreground_index());
        if (a.background_index() != 0) add("b", a.background_index());
        if (a.blink) out += out.back() == '"' ? "blink" : " blink";
    }

    bool no_clear_;
    std::deque<Row> rows_;  // the screen, top row first; at most screen_rows
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    bool pending_wrap_ = false;  // the last column was written: the next glyph wraps
    Attributes attributes_;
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
        case Mode::terminal:
            break;
    }
    return std::make_unique<TerminalView>(no_clear);
}

}  // namespace wug::wugview
