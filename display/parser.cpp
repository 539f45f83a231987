#include "display/parser.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "display/line_width.h"

namespace wug::display {
namespace {

constexpr unsigned char esc = 0x1B;
constexpr std::size_t no_run = std::numeric_limits<std::size_t>::max();

// Bytes that take a cell: the printable ones, DEL, and the control bytes
// the BBS shows as their CP437 glyphs (stock menus draw with 0x12 and 0x1C).
// The others end the text or move the cursor, or are Ctrl-A, ESC and BEL.
// With the @, which may start an @-code, left out as well.
constexpr std::array<bool, 256> glyph_bytes(bool at_too) {
    std::array<bool, 256> glyph{};
    glyph.fill(true);
    for (const char byte : std::string_view("\x00\x01\x07\x08\t\n\x0c\r\x1a\x1b", 10))
        glyph.at(static_cast<unsigned char>(byte)) = false;
    if (!at_too) glyph.at(static_cast<unsigned char>('@')) = false;
    return glyph;
}
constexpr std::array<bool, 256> glyphs_and_at = glyph_bytes(true);
constexpr std::array<bool, 256> glyphs_but_at = glyph_bytes(false);

// A zero byte ends the text as the end of a string does, and the BBS reads
// a menu file only up to its first Ctrl-Z.
constexpr bool ends_text(unsigned char byte) noexcept { return byte == 0x00 || byte == 0x1A; }

// How many glyph bytes `text` begins with, taken as one run before the
// state machine sees a byte, as text is mostly glyphs.
std::size_t glyph_run(std::string_view text, bool stop_at_at) noexcept {
    const std::array<bool, 256>& glyph = stop_at_at ? glyphs_but_at : glyphs_and_at;
    std::size_t i = 0;
    while (i < text.size() && glyph[static_cast<unsigned char>(text[i])]) ++i;
    return i;
}

// Where the first zero byte or Ctrl-Z at or after `from` lies; the text's
// size where there is none.
std::size_t next_end_of_text(std::string_view text, std::size_t from) noexcept {
    return std::min({text.find('\0', from), text.find('\x1a', from), text.size()});
}

// Whether the text from an @ on decides what the @ starts: the name's
// closing @, a line end or the longest code's length is there. A @CENTER@
// line needs its whole line, up to the line end after it.
bool decides_at_code(std::string_view from_at) noexcept {
    constexpr std::string_view center = "@CENTER@";
    if (from_at.starts_with(center)) {
        const std::string_view line = from_at.substr(center.size());
        const auto end = line.find_first_of("\r\n");
        if (end == std::string_view::npos) return line.size() > max_centred_line;
        return line[end] == '\n' || end + 1 < line.size();
    }
    const auto stop = from_at.find_first_of("@\r\n", 1);
    return (stop != std::string_view::npos && stop < max_at_code_length) ||
           from_at.size() >= max_at_code_length;
}

constexpr Colour colour(unsigned value) noexcept { return static_cast<Colour>(value & 7U); }

// Cursor right by (byte - 127) columns: 0x80 one column, 0xFF 128.
constexpr unsigned first_cursor_right = 0x80;

// What each byte after a Ctrl-A does: the one table of the codes.
enum class Effect : std::uint8_t {
    none,
    foreground,  // `value` the colour
    background,
    high,
    blink,
    bright_background,
    normal,
    push,
    pop,
    normal_if_background_or_blink,  // _
    user_high,                      // U: the stock colours of Ctrl-A U u V v
    user_low,
    mnemonic_high,
    rainbow,         // x: once down the colours
    rainbow_repeat,  // X: round again
    clear_screen,
    home,
    clear_to_end_of_screen,
    clear_to_end_of_line,
    cursor_left,
    carriage_return,
    line_feed,
    conditional_new_line,
    blank_line,
    backtick,  // a hot spot before a printable byte, else home
    cursor_right,
    ctrl_a_glyph,
    ctrl_z_glyph,
    time,
    date,
    include,
    end,
    pause,  // the BBS waits for a key, its prompt at the cursor
};

struct CodeEntry {
    CodeKind kind = CodeKind::unknown;
    Effect effect = Effect::none;
    std::uint8_t value = 0;
};

constexpr std::array<CodeEntry, 256> code_table = [] {
    std::array<CodeEntry, 256> table{};
    const auto both = [&table](char letter, CodeEntry entry) {
        table.at(static_cast<unsigned char>(letter)) = entry;
        table.at(static_cast<unsigned char>(letter) - 'a' + 'A') = entry;
    };
    const auto one = [&table](char byte, CodeEntry entry) {
        table.at(static_cast<unsigned char>(byte)) = entry;
    };
    constexpr std::string_view foregrounds = "krgybmcw";
    for (std::size_t i = 0; i < foregrounds.size(); ++i)
        both(foregrounds[i], {CodeKind::attribute, Effect::foreground, static_cast<std::uint8_t>(i)});
    for (std::uint8_t i = 0; i < 8; ++i)
        one(static_cast<char>('0' + i), {CodeKind::attribute, Effect::background, i});
    both('h', {CodeKind::attribute, Effect::high});
    // F and f blink where the terminal has a blink font; a preview assumes
    // none, where F is high intensity and f does nothing.
    one('F', {CodeKind::attribute, Effect::high});
    one('f', {CodeKind::attribute, Effect::none});
    both('i', {CodeKind::attribute, Effect::blink});
    both('e', {CodeKind::attribute, Effect::bright_background});
    both('n', {CodeKind::attribute, Effect::normal});
    one('+', {CodeKind::attribute, Effect::push});
    one('-', {CodeKind::attribute, Effect::pop});
    one('_', {CodeKind::attribute, Effect::normal_if_background_or_blink});
    one('U', {CodeKind::attribute, Effect::user_high});
    one('u', {CodeKind::attribute, Effect::user_low});
    one('V', {CodeKind::attribute, Effect::mnemonic_high});
    one('v', {CodeKind::attribute, Effect::user_low});
    one('X', {CodeKind::rainbow, Effect::rainbow_repeat});
    one('x', {CodeKind::rainbow, Effect::rainbow});
    both('l', {CodeKind::screen, Effect::clear_screen});
    one('\'', {CodeKind::screen, Effect::home});
    both('j', {CodeKind::screen, Effect::clear_to_end_of_screen});
    one('>', {CodeKind::screen, Effect::clear_to_end_of_line});
    one('<', {CodeKind::screen, Effect::cursor_left});
    one('[', {CodeKind::screen, Effect::carriage_return});
    one(']', {CodeKind::screen, Effect::line_feed});
    one('/', {CodeKind::screen, Effect::conditional_new_line});
    one('?', {CodeKind::screen, Effect::blank_line});
    one('`', {CodeKind::screen, Effect::backtick});
    for (std::size_t byte = first_cursor_right; byte < table.size(); ++byte)
        table.at(byte) = {CodeKind::cursor_right, Effect::cursor_right};
    both('a', {CodeKind::glyph, Effect::ctrl_a_glyph});
    one('z', {CodeKind::glyph, Effect::ctrl_z_glyph});
    both('t', {CodeKind::stand_in, Effect::time});
    both('d', {CodeKind::stand_in, Effect::date});
    both('p', {CodeKind::no_effect, Effect::pause});
    for (const char c : std::string_view("qQ,;.sS~\\")) one(c, {CodeKind::no_effect});
    for (unsigned char flag = 0x01; flag <= 0x1A; ++flag)
        table.at(flag) = {CodeKind::toggle};                                        // the flags A to Z
    for (const char c : std::string_view("!@#$%^&*(")) one(c, {CodeKind::toggle});  // the levels 10 to 90
    one(')', {CodeKind::all_on});
    one('"', {CodeKind::include, Effect::include});
    one('Z', {CodeKind::end, Effect::end});
    return table;
}();

// The stock rainbow: bright white, white, bright cyan, cyan and so on down
// to dark grey.
constexpr std::array<Attributes, 15> rainbow_colours = [] {
    constexpr std::array<Colour, 8> order{Colour::light_grey, Colour::cyan,  Colour::magenta, Colour::blue,
                                          Colour::brown,      Colour::green, Colour::red,     Colour::black};
    std::array<Attributes, 15> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours.at(i).foreground = order.at(i / 2);
        colours.at(i).high = i % 2 == 0;
    }
    return colours;
}();

constexpr Attributes on_black(Colour foreground, bool high) noexcept {
    Attributes a;
    a.foreground = foreground;
    a.high = high;
    return a;
}

constexpr std::string_view passing_finals = "mHfABCDJKsu";

}  // namespace

Attributes Parser::shown(const Attributes& held) const noexcept {
    // A terminal with iCE colour shows the blink bit as the bright
    // background: the BBS sends it that and never blink; one without it
    // gets no bright background at all.
    Attributes now = held;
    if (screen_->terminal().ice) {
        now.blink = false;
    } else {
        now.bright_background = false;
    }
    return now;
}

void Parser::act(Action what, unsigned count) {
    Screen& screen = *screen_;
    const std::uint64_t scrolled = screen.scrolled();
    switch (what) {
        case Action::new_line:
            screen.new_line();
            break;
        case Action::pause:
            screen.paused();
            break;
        case Action::carriage_return:
            screen.carriage_return();
            break;
        case Action::line_feed:
            screen.line_feed();
            break;
        case Action::clear_screen:
            screen.clear();
            break;
        case Action::home:
            screen.place(0, 0);
            break;
        case Action::cursor_left:
            screen.left(count);
            break;
        case Action::cursor_right:
            screen.right(count);
            break;
        case Action::cursor_up:
            screen.up(count);
            break;
        case Action::cursor_down:
            screen.down(count);
            break;
        case Action::clear_to_end_of_screen:
        case Action::clear_to_end_of_line:
        case Action::clear_to_start_of_screen:
        case Action::clear_to_start_of_line:
        case Action::clear_line:
        case Action::place:  // the screen is placed first
        case Action::scroll:
            break;
    }
    if (screen.scrolled() != scrolled)
        handler_.action(Action::scroll, static_cast<unsigned>(screen.scrolled() - scrolled), screen);
    handler_.action(what, count, screen);
}

void Parser::new_line() { act(Action::new_line); }

void Parser::clear_screen(bool may_pause) {
    // The BBS asks for a key before it clears lines the caller may not
    // have read, even with its pause at each screenful off.
    if (may_pause && screen_->lines() > 0) {
        new_line();
        act(Action::pause);
    }
    act(Action::clear_screen);
}

void Parser::put_glyphs(std::string_view cp437) {
    if (!truncate_ && !wrap_) {
        emit_glyphs(cp437);
        return;
    }
    // The BBS counts columns from the left and acts at the last but one.
    const std::size_t last = screen_->terminal().columns - 1;
    while (!cp437.empty()) {
        const std::size_t column = screen_->column();
        std::size_t room = column < last ? last - column : 0;
        if (room == 0) {
            if (truncate_) return;
            new_line();
            room = last;
        }
        const std::size_t now = std::min(room, cp437.size());
        emit_glyphs(cp437.substr(0, now));
        cp437.remove_prefix(now);
    }
}

void Parser::write_glyphs(std::string_view cp437) {
    Screen& screen = *screen_;
    while (!cp437.empty()) {
        // The row goes off the screen before the glyphs come, so that the
        // handler sees the same however the text was cut.
        const std::uint64_t scrolled = screen.scrolled();
        screen.wrap();
        if (screen.scrolled() != scrolled)
            handler_.action(Action::scroll, static_cast<unsigned>(screen.scrolled() - scrolled), screen);
        const std::size_t count = screen.write(cp437.size());
        const Position now = screen.cursor();
        const std::size_t end = screen.wrap_pending() ? screen.terminal().columns : now.column;
        handler_.glyphs(cp437.substr(0, count), Position{now.row, end - count});
        cp437.remove_prefix(count);
    }
}

void Parser::emit_glyphs(std::string_view cp437) {
    if (rainbow_ == no_rainbow) {
        write_glyphs(cp437);
        return;
    }
    // Each character is shown in its colour; the attributes held are
    // those of before the rainbow, which the code that ends it changes.
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        show(rainbow_colours.at(rainbow_));
        write_glyphs(cp437.substr(i, 1));
        if (rainbow_ + 1 < rainbow_colours.size()) {
            ++rainbow_;
        } else if (rainbow_repeats_) {
            rainbow_ = 0;
        }
    }
}

void Parser::flush_run(std::string_view text, std::size_t end) {
    if (run_start_ == no_run) return;
    put_glyphs(text.substr(run_start_, end - run_start_));
    run_start_ = no_run;
}

void Parser::feed(std::string_view text) {
    if (expanding_) {
        scan(text, 0, true);
        return;
    }
    if (!held_.empty()) {
        // The code held back goes on in this piece.
        std::string whole = std::exchange(held_, {});
        whole.append(text);
        fed_ += text.size();
        scan(whole, held_offset_, false);
        return;
    }
    const std::uint64_t base = fed_;
    fed_ += text.size();
    scan(text, base, false);
}

void Parser::scan(std::string_view text, std::uint64_t base, bool final) {
    run_start_ = no_run;
    std::size_t i = 0;
    std::size_t end_of_text = std::string_view::npos;  // for a code: see below, npos until looked for
    while (i < text.size() && state_ != State::ended) {
        if (state_ == State::text && skip_line_ends_) {
            if (text[i] == '\r' || text[i] == '\n') {
                ++i;
                continue;
            }
            skip_line_ends_ = false;
        }
        if (state_ == State::text && text[i] == '@' && at_codes_on()) {
            // Once a truncated line has reached its last column but one the
            // BBS drops the rest of it, its codes too.
            flush_run(text, i);
            if (truncate_ && screen_->column() + 1 >= screen_->terminal().columns) {
                run_start_ = i;
                ++i;
                continue;
            }
            // A code cannot run past the end of the text: a zero byte or a
            // Ctrl-Z, however soon. The next end is looked for again only
            // once reading has passed it (as when a Ctrl-A takes a Ctrl-Z for
            // its code's byte), so a text of many codes is not searched to
            // its end for each of them.
            if (end_of_text == std::string_view::npos || end_of_text < i)
                end_of_text = next_end_of_text(text, i);
            const std::string_view rest = text.substr(i, end_of_text - i);
            if (!final && end_of_text == text.size() && !decides_at_code(rest)) {
                flush_run(text, i);
                held_ = rest;
                held_offset_ = base + i;
                return;
            }
            const std::optional<AtCode> found = find_at_code(rest);
            if (!found) {
                // Shown as typed; its closing @ may open a code.
                if (run_start_ == no_run) run_start_ = i;
                ++i;
                continue;
            }
            flush_run(text, i);
            handler_.at_code(*found, base + i);
            i += std::min(at_code(*found, rest), rest.size());
            continue;
        }
        if (state_ == State::text) {
            const std::size_t glyphs = glyph_run(text.substr(i), at_codes_on());
            if (glyphs > 0) {
                if (run_start_ == no_run) run_start_ = i;
                i += glyphs;
                if (i == text.size()) break;
                if (text[i] == '@' && at_codes_on()) continue;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
        // After a Ctrl-A a Ctrl-Z is that code's byte, not the end.
        if (ends_text(byte) && !(state_ == State::ctrl_a && byte == 0x1A)) {
            flush_run(text, i);
            finish();
            state_ = State::ended;
            break;
        }
        // A byte that ends a broken sequence is then read again as text.
        bool again = false;
        switch (state_) {
            case State::text:
                // Not a glyph: glyph_run has taken those.
                flush_run(text, i);
                if (byte == '\r' && !skip_line_ends_) {
                    // CR LF is one new line. A CR that ends the piece waits
                    // for the next to see whether an LF follows.
                    if (i + 1 == text.size() && !final && !expanding_) {
                        held_ = text.substr(i);
                        held_offset_ = base + i;
                        return;
                    }
                    if (i + 1 < text.size() && text[i + 1] == '\n') {
                        new_line();
                        i += 2;
                        continue;
                    }
                }
                if (byte == static_cast<unsigned char>(ctrl_a_byte)) {
                    state_ = State::ctrl_a;
                } else if (byte == esc) {
                    state_ = State::escape;
                    begin_sequence(base + i);
                } else {
                    if (byte == 0x0C && !expanding_) handler_.terminal_code("\f", true, base + i);
                    control(byte);
                }
                break;
            case State::ctrl_a:
                state_ = State::text;
                if (!expanding_) handler_.ctrl_a(byte, base + i);
                code(byte);
                break;
            case State::backtick:
                // Before a printable byte it marks a mouse hot spot; before
                // a control byte it is a code for home. Either way the
                // byte is the text's own.
                state_ = State::text;
                if (byte < 0x20) act(Action::home);
                again = true;
                break;
            case State::include_name:
                if (byte >= 0x20 && byte < 0x7F && byte != '\\' && byte != '/') {
                    // A longer name is no file the BBS could open.
                    if (name_.size() <= max_name) name_ += static_cast<char>(byte);
                } else {
                    end_include_name();
                    again = true;
                }
                break;
            case State::escape:
                if (byte == '[') {
                    sequence_[0] = static_cast<char>(esc);
                    sequence_[1] = '[';
                    sequence_size_ = 2;
                    state_ = State::csi;
                    sequence_byte(byte);
                } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
                    state_ = State::string;
                    sequence_byte(byte);
                } else if (byte >= 0x20 && byte <= 0x2F) {
                    state_ = State::escape_intermediate;
                    sequence_byte(byte);
                } else if (byte >= 0x30 && byte <= 0x7E) {
                    state_ = State::text;  // a two-byte escape: dropped whole
                    sequence_byte(byte);
                    end_sequence(false);
                } else {
                    state_ = State::text;
                    end_sequence(false);
                    again = true;
                }
                break;
            case State::escape_intermediate:
                if (byte >= 0x20 && byte <= 0x7E) sequence_byte(byte);
                if (byte >= 0x20 && byte <= 0x2F) break;
                state_ = State::text;
                end_sequence(false);
                again = byte < 0x30 || byte > 0x7E;
                break;
            case State::csi:
                csi_byte(byte);
                again = state_ == State::text && (byte < 0x20 || byte > 0x7E);
                break;
            case State::csi_ignored:
                if (byte >= 0x20 && byte <= 0x7E) sequence_byte(byte);
                if (byte >= 0x20 && byte <= 0x3F) break;
                state_ = State::text;
                end_sequence(false);
                again = byte < 0x40 || byte > 0x7E;
                break;
            case State::string:
                if (byte == 0x07 || byte == 0x18) {
                    state_ = State::text;
                    sequence_byte(byte);
                    end_sequence(false);
                } else if (byte == esc) {
                    state_ = State::string_escape;
                    string_escape_offset_ = base + i;
                } else if (byte == static_cast<unsigned char>(ctrl_a_byte)) {
                    // The BBS reads its codes before the terminal reads the
                    // string, so a Ctrl-A is never swallowed by one.
                    state_ = State::text;
                    end_sequence(false);
                    again = true;
                } else {
                    sequence_byte(byte);
                }
                break;
            case State::string_escape:
                if (byte == '\\') {
                    state_ = State::text;
                    sequence_byte(esc);
                    sequence_byte(byte);
                    end_sequence(false);
                } else {
                    // ESC and anything else ends the string and begins anew.
                    end_sequence(false);
                    state_ = State::escape;
                    begin_sequence(string_escape_offset_);
                    again = true;
                }
                break;
            case State::ended:
                break;
        }
        if (!again) ++i;
    }
    flush_run(text, std::min(i, text.size()));
}

std::size_t Parser::at_code(const AtCode& found, std::string_view rest) {
    switch (found.kind) {
        case AtKind::control: {
            const std::size_t taken = at_control(found, rest);
            pad_after(found);
            return taken;
        }
        case AtKind::value:
        case AtKind::hot_spot:
            if (found.entry != nullptr && found.entry->key == "STR" && string_set_) {
                // The string @SETSTR@ set, as the value's own.
                AtCode set = found;
                set.entry = nullptr;
                set.name = "STR";
                Samples with_it;
                with_it.values.emplace("STR", string_);
                expansion(expand(set, with_it, screen_->column(), screen_->terminal().columns));
                break;
            }
            expansion(expand(found, *samples_, screen_->column(), screen_->terminal().columns));
            break;
        case AtKind::file:
        case AtKind::section:
        case AtKind::invisible:
        case AtKind::runs:
            state_of_the_call(found);
            pad_after(found);
            break;
    }
    return found.length;
}

void Parser::state_of_the_call(const AtCode& found) {
    switch (found.control) {
        case Control::rainbow:
            // Round and round.
            rainbow_ = 0;
            rainbow_repeats_ = true;
            break;
        case Control::hang_up:
            state_ = State::ended;
            break;
        case Control::set_string:
            string_.assign(found.argument);
            string_set_ = true;
            break;
        default:
            break;
    }
}

void Parser::pad_after(const AtCode& found) {
    // What the code prints is padded with spaces to the modifier's width,
    // and codes that print nothing are padded too; expand() pads those that
    // print something of their own.
    switch (found.control) {
        case Control::pos:
        case Control::fill:
        case Control::at:
        case Control::character:
        case Control::wide_text:
            return;
        default:
            break;
    }
    switch (found.format.modifier) {
        case Modifier::left:
        case Modifier::right:
        case Modifier::centre:
            break;
        default:
            return;
    }
    std::size_t width = std::min<std::size_t>(found.format.width.value_or(0), max_at_code_number);
    // What the code sends counts among them: a CR LF two, a bell one.
    const std::size_t sent = found.control == Control::crlf ? 2 : found.control == Control::bell ? 1 : 0;
    width -= std::min(width, sent);
    if (width > 0) expansion(std::string(width, ' '));
}

std::size_t Parser::at_control(const AtCode& found, std::string_view rest) {
    switch (found.control) {
        case Control::eof:
            state_ = State::ended;
            break;
        case Control::clear:
            clear_screen(true);
            skip_line_ends_ = true;
            break;
        case Control::cls:
            clear_screen(true);
            break;
        case Control::center: {
            const std::size_t columns = screen_->terminal().columns;
            const CentredLine line = expand_centred_line(rest.substr(found.length), *samples_);
            const std::size_t column = centred_column(visible_width(line.text), columns);
            if (screen_->column() != 0) act(Action::carriage_return);
            if (column > 0) act(Action::cursor_right, static_cast<unsigned>(column));
            expansion(line.text);
            new_line();
            return found.length + line.length;
        }
        case Control::gotoxy:
            screen_->place(std::max(found.row, 1U) - 1, std::max(found.column, 1U) - 1);
            act(Action::place);
            break;
        case Control::up:
            if (found.count > 0) act(Action::cursor_up, found.count);
            break;
        case Control::down:
            if (found.count > 0) act(Action::cursor_down, found.count);
            break;
        case Control::left:
            if (found.count > 0) act(Action::cursor_left, found.count);
            break;
        case Control::right:
            if (found.count > 0) act(Action::cursor_right, found.count);
            break;
        case Control::home:
            act(Action::home);
            break;
        case Control::push_xy:
            screen_->save();
            break;
        case Control::pop_xy:
            screen_->restore();
            act(Action::place);
            break;
        case Control::clear_line:
            act(Action::carriage_return);
            act(Action::clear_to_end_of_line);
            break;
        case Control::clear_to_end_of_line:
            act(Action::clear_to_end_of_line);
            break;
        case Control::clear_to_end_of_screen:
            act(Action::clear_to_end_of_screen);
            break;
        case Control::crlf:
            new_line();
            break;
        case Control::wrap:
            wrap_ = true;
            break;
        case Control::wrap_off:
            wrap_ = false;
            break;
        case Control::truncate:
            truncate_ = true;
            break;
        case Control::truncate_off:
            truncate_ = false;
            break;
        case Control::nocode:
            nocode_ = true;
            break;
        case Control::ctrl_a:
            for (const char c : found.argument) {
                // A file name or a hot spot would take the text after the
                // code for theirs.
                if (c == '"' || c == '`') continue;
                code(static_cast<unsigned char>(c));
                if (state_ == State::ended) break;
            }
            break;
        case Control::pos:
        case Control::fill:
        case Control::at:
        case Control::character:
        case Control::wide_text:
            expansion(expand(found, *samples_, screen_->column(), screen_->terminal().columns));
            break;
        case Control::word_wrap:
        case Control::pcboard_colours_on:
        case Control::pcboard_colours_off:
        case Control::rainbow:  // those of codes that are no controls
        case Control::hang_up:
        case Control::set_string:
        case Control::bell:
        case Control::none:
            break;
    }
    return found.length;
}

void Parser::expansion(std::string_view text) {
    if (text.empty()) return;
    // What a code prints may hold a code that prints more (a sample's
    // Ctrl-A T); all of it, however deep, is printed text, not the file's.
    const bool outer = std::exchange(expanding_, true);
    feed(text);
    // A code left open at the end of the printed text ends there: the
    // file's text after it does not complete it.
    if (!outer && state_ != State::text && state_ != State::ended) finish();
    expanding_ = outer;
}

void Parser::end_include_name() {
    state_ = State::text;
    // The BBS drops the spaces a name ends with.
    while (!name_.empty() && name_.back() == ' ') name_.pop_back();
    handler_.include(name_);
    name_.clear();
}

void Parser::begin_sequence(std::uint64_t offset) {
    told_.assign(1, static_cast<char>(esc));
    told_offset_ = offset;
}

void Parser::sequence_byte(unsigned char byte) {
    if (told_.size() < max_told) told_ += static_cast<char>(byte);
}

void Parser::end_sequence(bool kept) {
    if (!expanding_) handler_.terminal_code(told_, kept, told_offset_);
    told_.clear();
}

void Parser::csi_byte(unsigned char byte) {
    if (byte >= 0x20 && byte <= 0x7E) sequence_byte(byte);
    if ((byte >= '0' && byte <= '9') || byte == ';') {
        // Room is kept for the final byte; a longer sequence is no display
        // file's and is dropped.
        if (sequence_size_ + 1 < max_sequence) {
            sequence_[sequence_size_++] = static_cast<char>(byte);
        } else {
            state_ = State::csi_ignored;
        }
    } else if (byte >= 0x20 && byte <= 0x3F) {
        state_ = State::csi_ignored;  // private markers, sub-parameters, intermediates
    } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::text;
        if (passing_finals.find(static_cast<char>(byte)) != std::string_view::npos) {
            finish_csi(static_cast<char>(byte));
        } else {
            end_sequence(false);
        }
    } else {
        state_ = State::text;
        end_sequence(false);
    }
}

void Parser::finish_csi(char final) {
    std::array<std::uint16_t, max_params> params{};
    std::size_t count = 0;
    const std::string_view body(sequence_.data() + 2, sequence_size_ - 2);
    if (!body.empty()) {
        count = 1;
        for (const char c : body) {
            if (c == ';') {
                if (count == max_params) {  // too many to be a display file's
                    end_sequence(false);
                    return;
                }
                ++count;
            } else {
                std::uint16_t& value = params[count - 1];
                const unsigned next = value * 10U + static_cast<unsigned>(c - '0');
                value = static_cast<std::uint16_t>(std::min(next, 9999U));
            }
        }
    }
    const auto param = [&](std::size_t i) -> unsigned { return i < count ? params[i] : 0; };
    // Left out or 0, a count or a place is 1.
    const auto at_least_one = [&](std::size_t i) { return std::max(param(i), 1U); };
    const bool erase = final == 'J' || final == 'K';
    const bool place_kept = final == 's' || final == 'u';
    end_sequence(!(erase && param(0) > 2) && !(place_kept && count != 0));
    switch (final) {
        case 'm':
            apply_sgr(std::span<const std::uint16_t>(params.data(), count));
            break;
        case 'H':
        case 'f':
            screen_->place(at_least_one(0) - 1, at_least_one(1) - 1);
            act(Action::place);
            break;
        case 'A':
            act(Action::cursor_up, at_least_one(0));
            break;
        case 'B':
            act(Action::cursor_down, at_least_one(0));
            break;
        case 'C':
            act(Action::cursor_right, at_least_one(0));
            break;
        case 'D':
            act(Action::cursor_left, at_least_one(0));
            break;
        case 'J':
            // Erasing the terminal's scrollback (3J) is no part of drawing a
            // screen. A terminal a BBS calls homes the cursor on a clear.
            if (param(0) == 0) act(Action::clear_to_end_of_screen);
            if (param(0) == 1) act(Action::clear_to_start_of_screen);
            if (param(0) == 2) clear_screen(false);
            break;
        case 'K':
            if (param(0) == 0) act(Action::clear_to_end_of_line);
            if (param(0) == 1) act(Action::clear_to_start_of_line);
            if (param(0) == 2) act(Action::clear_line);
            break;
        case 's':
            if (count == 0) screen_->save();
            break;
        case 'u':
            if (count == 0) {
                screen_->restore();
                act(Action::place);
            }
            break;
        default:
            break;
    }
}

void Parser::apply_sgr(std::span<const std::uint16_t> params) {
    const bool ice = screen_->terminal().ice;
    Attributes now = attributes_;
    if (params.empty()) now = Attributes{};
    for (std::size_t i = 0; i < params.size(); ++i) {
        const unsigned p = params[i];
        if (p == 0) {
            now = Attributes{};
        } else if (p == 1) {
            now.high = true;
        } else if (p == 22) {
            now.high = false;
        } else if (p == 5 || p == 6) {
            // An iCE terminal shows blink as the bright background.
            (ice ? now.bright_background : now.blink) = true;
        } else if (p == 25) {
            (ice ? now.bright_background : now.blink) = false;
        } else if (p >= 30 && p <= 37) {
            now.foreground = colour(p - 30);
        } else if (p == 39) {
            now.foreground = Colour::light_grey;
        } else if (p >= 40 && p <= 47) {
            now.background = colour(p - 40);
            now.bright_background = false;
        } else if (p == 49) {
            now.background = Colour::black;
            now.bright_background = false;
        } else if (p >= 90 && p <= 97) {
            now.foreground = colour(p - 90);
            now.high = true;
        } else if (p >= 100 && p <= 107) {
            now.background = colour(p - 100);
            now.bright_background = true;
        } else if ((p == 38 || p == 48) && i + 1 < params.size()) {
            // An extended colour has no place among the sixteen; its
            // arguments are skipped so they are not read as attributes.
            if (params[i + 1] == 5) {
                i += 2;
            } else if (params[i + 1] == 2) {
                i += 4;
            }
        }
    }
    set_attributes(now);
}

void Parser::set_attributes(const Attributes& now) {
    attributes_ = now;
    show(now);
}

void Parser::show(const Attributes& held) {
    const Attributes seen = shown(held);
    if (seen == shown_) return;
    shown_ = seen;
    handler_.attributes(seen);
}

void Parser::code(unsigned char byte) {
    const CodeEntry& entry = code_table.at(byte);
    if (entry.kind == CodeKind::attribute) {
        // The blink-font codes are not among those that end a rainbow.
        if (byte != 'F' && byte != 'f') rainbow_ = no_rainbow;
        attribute_code(byte);
        return;
    }
    switch (entry.effect) {
        case Effect::rainbow:
        case Effect::rainbow_repeat:
            rainbow_ = 0;
            rainbow_repeats_ = entry.effect == Effect::rainbow_repeat;
            break;
        case Effect::clear_screen:
            clear_screen(true);
            break;
        case Effect::home:
            act(Action::home);
            break;
        case Effect::clear_to_end_of_screen:
            act(Action::clear_to_end_of_screen);
            break;
        case Effect::clear_to_end_of_line:
            act(Action::clear_to_end_of_line);
            break;
        case Effect::cursor_left:
            act(Action::cursor_left);
            break;
        case Effect::carriage_return:
            act(Action::carriage_return);
            break;
        case Effect::line_feed:
            act(Action::line_feed);
            break;
        case Effect::conditional_new_line:
            if (screen_->column() != 0) new_line();
            break;
        case Effect::blank_line:
            // A new line unless at column 1, then another unless the line
            // that ended was empty, so that exactly one blank line stands.
            if (screen_->column() != 0) new_line();
            if (screen_->last_cr_column() != 0) new_line();
            break;
        case Effect::backtick:
            state_ = State::backtick;
            break;
        case Effect::cursor_right:
            act(Action::cursor_right, byte - first_cursor_right + 1);
            break;
        case Effect::ctrl_a_glyph:
            put_glyphs("\x01");
            break;
        case Effect::ctrl_z_glyph:
            put_glyphs("\x1a");
            break;
        case Effect::time:
        case Effect::date:
            clock_code(entry.effect == Effect::time);
            break;
        case Effect::include:
            if (includes_) {
                state_ = State::include_name;
                name_.clear();
            }
            break;
        case Effect::end:
            state_ = State::ended;
            break;
        case Effect::pause:
            // The prompt ends the rainbow as any colour of its own would.
            rainbow_ = no_rainbow;
            act(Action::pause);
            show(attributes_);
            break;
        default:
            break;  // toggles, pauses, delays and unknown codes show nothing
    }
}

void Parser::clock_code(bool time) {
    if (samples_ == nullptr) {
        put_glyphs(time ? time_stand_in : date_stand_in);
        return;
    }
    // Ctrl-A T and D show what @TIME@ and @DATE@ show: the BBS prints
    // both the same way.
    static const AtCode time_code = *find_at_code("@TIME@");
    static const AtCode date_code = *find_at_code("@DATE@");
    expansion(stand_in(time ? time_code : date_code, *samples_));
}

void Parser::attribute_code(unsigned char byte) {
    const CodeEntry& entry = code_table.at(byte);
    Attributes now = attributes_;
    const bool background_on = now.background != Colour::black || now.bright_background;
    switch (entry.effect) {
        case Effect::foreground:
            now.foreground = colour(entry.value);
            // To a caller with bright backgrounds the BBS sends a new
            // foreground from normal attributes up, and the bright
            // background is lost.
            if (screen_->terminal().ice) now.bright_background = false;
            break;
        case Effect::background:
            now.background = colour(entry.value);
            break;
        case Effect::high:
            now.high = true;
            break;
        case Effect::blink:
            now.blink = true;
            break;
        case Effect::bright_background:
            now.bright_background = true;
            break;
        case Effect::normal:
            now = Attributes{};
            break;
        case Effect::push:
            if (saved_size_ < saved_.size()) saved_.at(saved_size_++) = now;
            break;
        case Effect::pop:
            if (saved_size_ > 0) {
                now = saved_.at(--saved_size_);
            } else if (now.high || now.blink || background_on) {
                now = Attributes{};
            }
            break;
        case Effect::normal_if_background_or_blink:
            if (now.blink || background_on) now = Attributes{};
            break;
        case Effect::user_high:
            now = on_black(Colour::green, true);
            break;
        case Effect::user_low:
            now = on_black(Colour::green, false);
            break;
        case Effect::mnemonic_high:
            now = on_black(Colour::light_grey, true);
            break;
        default:
            break;
    }
    // While the rainbow goes on its colours are what shows.
    if (rainbow_ == no_rainbow) {
        set_attributes(now);
    } else {
        attributes_ = now;
    }
}

void Parser::control(unsigned char byte) {
    switch (byte) {
        case '\n':
            new_line();
            break;
        case '\r':
            act(Action::carriage_return);
            break;
        case '\t': {
            // Sent as spaces up to the next multiple of 8, but never onto
            // the last column.
            constexpr std::string_view spaces = "        ";
            const std::size_t column = screen_->column();
            const std::size_t last = screen_->terminal().columns - 1;
            if (column < last) {
                const std::size_t stop =
                    std::min(column / spaces.size() * spaces.size() + spaces.size(), last);
                put_glyphs(spaces.substr(0, stop - column));
            }
            break;
        }
        case 0x08:
            act(Action::cursor_left);
            break;
        case 0x0C:
            clear_screen(true);
            break;
        default:
            break;  // BEL: a preview rings no bell
    }
}

void Parser::settle() {
    if (held_.empty()) return;
    const std::string whole = std::exchange(held_, {});
    scan(whole, held_offset_, true);
}

void Parser::finish() {
    settle();
    switch (state_) {
        case State::ctrl_a:
            // A code needs a byte after it; without one the Ctrl-A is shown.
            state_ = State::text;
            put_glyphs("\x01");
            break;
        case State::backtick:
            act(Action::home);
            break;
        case State::include_name:
            end_include_name();
            break;
        case State::escape:
        case State::escape_intermediate:
        case State::csi:
        case State::csi_ignored:
        case State::string:
        case State::string_escape:
            end_sequence(false);
            break;
        default:
            break;
    }
    state_ = State::text;
    sequence_size_ = 0;
}

void Parser::reset() {
    state_ = State::text;
    sequence_size_ = 0;
    name_.clear();
    attributes_ = Attributes{};
    shown_ = Attributes{};
    saved_size_ = 0;
    rainbow_ = no_rainbow;
    nocode_ = false;
    expanding_ = false;
    skip_line_ends_ = false;
    wrap_ = false;
    truncate_ = false;
    held_.clear();
    held_offset_ = 0;
    fed_ = 0;
    told_.clear();
    string_.clear();
    string_set_ = false;
}

CodeKind code_kind(unsigned char code) noexcept { return code_table.at(code).kind; }

bool is_known_code(unsigned char code) noexcept { return code_kind(code) != CodeKind::unknown; }

unsigned code_columns(unsigned char code) noexcept {
    switch (code_table.at(code).kind) {
        case CodeKind::cursor_right:
            return code - first_cursor_right + 1;
        case CodeKind::glyph:
            return 1;
        case CodeKind::stand_in:
            return static_cast<unsigned>(Parser::time_stand_in.size());
        default:
            return 0;
    }
}

bool clears_screen(unsigned char code) noexcept { return code_table.at(code).effect == Effect::clear_screen; }

}  // namespace wug::display
