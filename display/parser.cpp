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
constexpr bool is_glyph(unsigned char byte) noexcept {
    switch (byte) {
        case 0x00:
        case 0x01:
        case 0x07:
        case 0x08:
        case '\t':
        case '\n':
        case 0x0C:
        case '\r':
        case 0x1A:
        case esc:
            return false;
        default:
            return true;
    }
}

// A zero byte ends the text as the end of a string does, and the BBS reads
// a menu file only up to its first Ctrl-Z.
constexpr bool ends_text(unsigned char byte) noexcept { return byte == 0x00 || byte == 0x1A; }

// How many glyph bytes `text` begins with, taken as one run before the
// state machine sees a byte, as text is mostly glyphs.
std::size_t glyph_run(std::string_view text, bool stop_at_at) noexcept {
    std::size_t i = 0;
    while (i < text.size() && is_glyph(static_cast<unsigned char>(text[i])) &&
           !(stop_at_at && text[i] == '@'))
        ++i;
    return i;
}

// The BBS's screen: the last column but one is where @WRAP@ and
// @TRUNCATE@ act, and @GOTOXY@ goes no lower than the last row.
constexpr std::size_t bbs_columns = default_screen_width;
constexpr unsigned bbs_rows = 24;

// Whether the text from an @ on settles what the @ starts: the name's
// closing @, a line end or the longest code's length is there. A @CENTER@
// line needs its whole line, up to the line end after it.
bool settles(std::string_view from_at) noexcept {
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

constexpr unsigned char lower(unsigned char byte) noexcept {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte - 'A' + 'a') : byte;
}

// The colour of a foreground letter, or -1.
constexpr int foreground_colour(unsigned char code) noexcept {
    switch (lower(code)) {
        case 'k':
            return 0;
        case 'r':
            return 1;
        case 'g':
            return 2;
        case 'y':
            return 3;
        case 'b':
            return 4;
        case 'm':
            return 5;
        case 'c':
            return 6;
        case 'w':
            return 7;
        default:
            return -1;
    }
}

constexpr bool is_background_digit(unsigned char code) noexcept { return code >= '0' && code <= '7'; }

constexpr Colour colour(unsigned value) noexcept { return static_cast<Colour>(value & 7U); }

// Cursor right by (byte - 127) columns: 0x80 one column, 0xFF 128.
constexpr unsigned first_cursor_right = 0x80;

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

// The stock "user" and "mnemonic" colours of Ctrl-A U u V v.
constexpr Attributes on_black(Colour foreground, bool high) noexcept {
    Attributes a;
    a.foreground = foreground;
    a.high = high;
    return a;
}

// The screen action of a Ctrl-A code, if it has one.
constexpr bool screen_action(unsigned char code, Action& what) noexcept {
    switch (lower(code)) {
        case 'l':
            what = Action::clear_screen;
            return true;
        case '\'':
            what = Action::home;
            return true;
        case 'j':
            what = Action::clear_to_end_of_screen;
            return true;
        case '>':
            what = Action::clear_to_end_of_line;
            return true;
        case '<':
            what = Action::cursor_left;
            return true;
        case '[':
            what = Action::carriage_return;
            return true;
        case ']':
            what = Action::line_feed;
            return true;
        case '/':
            what = Action::conditional_new_line;
            return true;
        case '?':
            what = Action::blank_line;
            return true;
        default:
            return false;
    }
}

constexpr std::string_view passing_finals = "mHfABCDJK";

}  // namespace

void Parser::put_glyphs(std::string_view cp437) {
    if (!truncate_ && !wrap_) {
        emit_glyphs(cp437);
        return;
    }
    // The BBS counts columns from the left and acts at the last but one.
    const std::size_t last = bbs_columns - 1;
    while (!cp437.empty()) {
        const std::size_t column = handler_.cursor_column();
        std::size_t room = column < last ? last - column : 0;
        if (room == 0) {
            if (truncate_) return;
            handler_.action(Action::new_line, 1);
            room = last;
        }
        const std::size_t now = std::min(room, cp437.size());
        emit_glyphs(cp437.substr(0, now));
        cp437.remove_prefix(now);
    }
}

void Parser::emit_glyphs(std::string_view cp437) {
    if (rainbow_ == no_rainbow) {
        handler_.glyphs(cp437);
        return;
    }
    for (std::size_t i = 0; i < cp437.size(); ++i) {
        set_attributes(rainbow_colours.at(rainbow_));
        handler_.glyphs(cp437.substr(i, 1));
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
    while (i < text.size() && state_ != State::ended) {
        if (state_ == State::text && skip_line_ends_) {
            if (text[i] == '\r' || text[i] == '\n') {
                ++i;
                continue;
            }
            skip_line_ends_ = false;
        }
        if (state_ == State::text && text[i] == '@' && at_codes_on()) {
            // A code cannot run past the end of the text: a zero byte or a
            // Ctrl-Z, however soon.
            std::string_view rest = text.substr(i);
            const auto end_of_text = rest.find_first_of(std::string_view("\0\x1a", 2));
            if (end_of_text != std::string_view::npos) rest = rest.substr(0, end_of_text);
            if (!final && end_of_text == std::string_view::npos && !settles(rest)) {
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
        if (ends_text(byte)) {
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
                if (byte == static_cast<unsigned char>(ctrl_a_byte)) {
                    state_ = State::ctrl_a;
                } else if (byte == esc) {
                    state_ = State::escape;
                } else {
                    control(byte);
                }
                break;
            case State::ctrl_a:
                state_ = State::text;
                code(byte);
                break;
            case State::backtick:
                // Before a printable byte it marks a mouse hot spot; before
                // a control byte it is the old code for home. Either way the
                // byte is the text's own.
                state_ = State::text;
                if (byte < 0x20) handler_.action(Action::home, 1);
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
                } else if (byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_') {
                    state_ = State::string;
                } else if (byte >= 0x20 && byte <= 0x2F) {
                    state_ = State::escape_intermediate;
                } else if (byte >= 0x30 && byte <= 0x7E) {
                    state_ = State::text;  // a two-byte escape: dropped whole
                } else {
                    state_ = State::text;
                    again = true;
                }
                break;
            case State::escape_intermediate:
                if (byte >= 0x20 && byte <= 0x2F) break;
                state_ = State::text;
                again = byte < 0x30 || byte > 0x7E;
                break;
            case State::csi:
                csi_byte(byte);
                again = state_ == State::text && (byte < 0x20 || byte > 0x7E);
                break;
            case State::csi_ignored:
                if (byte >= 0x20 && byte <= 0x3F) break;
                state_ = State::text;
                again = byte < 0x40 || byte > 0x7E;
                break;
            case State::string:
                if (byte == 0x07 || byte == 0x18) {
                    state_ = State::text;
                } else if (byte == esc) {
                    state_ = State::string_escape;
                } else if (byte == static_cast<unsigned char>(ctrl_a_byte)) {
                    // The BBS reads its codes before the terminal reads the
                    // string, so a Ctrl-A is never swallowed by one.
                    state_ = State::text;
                    again = true;
                }
                break;
            case State::string_escape:
                if (byte == '\\') {
                    state_ = State::text;
                } else {
                    // ESC and anything else ends the string and begins anew.
                    state_ = State::escape;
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
        case AtKind::control:
            return at_control(found, rest);
        case AtKind::value:
        case AtKind::hot_spot:
            expansion(expand(found, *samples_, handler_.cursor_column()));
            break;
        case AtKind::file:
        case AtKind::section:
        case AtKind::invisible:
        case AtKind::runs:
            break;
    }
    return found.length;
}

std::size_t Parser::at_control(const AtCode& found, std::string_view rest) {
    const auto times = [this](Action what, unsigned count) {
        for (unsigned n = 0; n < count; ++n) handler_.action(what, 1);
    };
    switch (found.control) {
        case Control::eof:
            state_ = State::ended;
            break;
        case Control::clear:
            handler_.action(Action::clear_screen, 1);
            skip_line_ends_ = true;
            break;
        case Control::cls:
            handler_.action(Action::clear_screen, 1);
            break;
        case Control::center: {
            const CentredLine line = expand_centred_line(rest.substr(found.length), *samples_);
            const std::size_t column = centred_column(visible_width(line.text));
            if (handler_.cursor_column() != 0) handler_.action(Action::carriage_return, 1);
            if (column > 0) handler_.action(Action::cursor_right, static_cast<unsigned>(column));
            expansion(line.text);
            handler_.action(Action::new_line, 1);
            return found.length + line.length;
        }
        case Control::gotoxy:
            handler_.action(Action::home, 1);
            times(Action::line_feed, std::min(found.row, bbs_rows) - 1);
            if (found.column > 1) handler_.action(Action::cursor_right, found.column - 1);
            break;
        case Control::up:
            times(Action::cursor_up, found.count);
            break;
        case Control::down:
            times(Action::line_feed, found.count);
            break;
        case Control::left:
            times(Action::cursor_left, found.count);
            break;
        case Control::right:
            if (found.count > 0) handler_.action(Action::cursor_right, found.count);
            break;
        case Control::home:
            handler_.action(Action::home, 1);
            break;
        case Control::push_xy:
            handler_.action(Action::save_cursor, 1);
            break;
        case Control::pop_xy:
            handler_.action(Action::restore_cursor, 1);
            break;
        case Control::clear_line:
            handler_.action(Action::carriage_return, 1);
            handler_.action(Action::clear_to_end_of_line, 1);
            break;
        case Control::clear_to_end_of_line:
            handler_.action(Action::clear_to_end_of_line, 1);
            break;
        case Control::clear_to_end_of_screen:
            handler_.action(Action::clear_to_end_of_screen, 1);
            break;
        case Control::crlf:
            handler_.action(Action::new_line, 1);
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
            expansion(expand(found, *samples_, handler_.cursor_column()));
            break;
        case Control::word_wrap:
        case Control::pcboard_colours_on:
        case Control::pcboard_colours_off:
        case Control::none:
            break;
    }
    return found.length;
}

void Parser::expansion(std::string_view text) {
    if (text.empty()) return;
    expanding_ = true;
    feed(text);
    // A code the text leaves open is no part of the file's text after it.
    if (state_ != State::text && state_ != State::ended) finish();
    expanding_ = false;
}

void Parser::end_include_name() {
    state_ = State::text;
    // The BBS drops the spaces a name ends with.
    while (!name_.empty() && name_.back() == ' ') name_.pop_back();
    handler_.include(name_);
    name_.clear();
}

void Parser::csi_byte(unsigned char byte) {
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
        }
    } else {
        state_ = State::text;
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
                if (count == max_params) return;  // too many to be a display file's
                ++count;
            } else {
                std::uint16_t& value = params[count - 1];
                const unsigned next = value * 10U + static_cast<unsigned>(c - '0');
                value = static_cast<std::uint16_t>(std::min(next, 9999U));
            }
        }
    }
    // Erasing the terminal's scrollback (3J) is no part of drawing a screen.
    if ((final == 'J' || final == 'K') && count > 0 && params[0] > 2) return;
    sequence_[sequence_size_] = final;
    const AnsiSequence sequence{std::string_view(sequence_.data(), sequence_size_ + 1), final,
                                std::span<const std::uint16_t>(params.data(), count)};
    if (final == 'm') apply_sgr(sequence.params);
    handler_.ansi(sequence);
}

void Parser::apply_sgr(std::span<const std::uint16_t> params) {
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
            now.blink = true;
        } else if (p == 25) {
            now.blink = false;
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
    if (now == attributes_) return;
    attributes_ = now;
    handler_.attributes(attributes_);
}

void Parser::code(unsigned char byte) {
    Action what{};
    switch (code_kind(byte)) {
        case CodeKind::attribute:
            // The blink-font codes are not among those that end a rainbow.
            if (byte != 'F' && byte != 'f') rainbow_ = no_rainbow;
            attribute_code(byte);
            break;
        case CodeKind::rainbow:
            rainbow_ = 0;
            rainbow_repeats_ = byte == 'X';
            break;
        case CodeKind::screen:
            if (byte == '`') {
                state_ = State::backtick;
            } else if (screen_action(byte, what)) {
                handler_.action(what, 1);
            }
            break;
        case CodeKind::cursor_right:
            handler_.action(Action::cursor_right, byte - first_cursor_right + 1);
            break;
        case CodeKind::glyph:
            put_glyphs(byte == 'z' ? "\x1a" : "\x01");
            break;
        case CodeKind::stand_in:
            put_glyphs(lower(byte) == 't' ? time_stand_in : date_stand_in);
            break;
        case CodeKind::include:
            if (includes_) {
                state_ = State::include_name;
                name_.clear();
            }
            break;
        case CodeKind::end:
            state_ = State::ended;
            break;
        case CodeKind::no_effect:
        case CodeKind::toggle:
        case CodeKind::all_on:
        case CodeKind::unknown:
            break;
    }
}

void Parser::attribute_code(unsigned char byte) {
    Attributes now = attributes_;
    const bool background_on = now.background != Colour::black || now.bright_background;
    if (const int fg = foreground_colour(byte); fg >= 0) {
        now.foreground = colour(static_cast<unsigned>(fg));
    } else if (is_background_digit(byte)) {
        now.background = colour(static_cast<unsigned>(byte - '0'));
    } else {
        switch (byte) {
            case 'h':
            case 'H':
            case 'F':  // blink with a blink font, which a preview assumes none of
                now.high = true;
                break;
            case 'i':
            case 'I':
                now.blink = true;
                break;
            case 'e':
            case 'E':
                now.bright_background = true;
                break;
            case 'n':
            case 'N':
                now = Attributes{};
                break;
            case '+':
                if (saved_size_ < saved_.size()) saved_.at(saved_size_++) = now;
                break;
            case '-':
                if (saved_size_ > 0) {
                    now = saved_.at(--saved_size_);
                } else if (now.high || now.blink || background_on) {
                    now = Attributes{};
                }
                break;
            case '_':
                if (now.blink || background_on) now = Attributes{};
                break;
            case 'U':
                now = on_black(Colour::green, true);
                break;
            case 'u':
            case 'v':
                now = on_black(Colour::green, false);
                break;
            case 'V':
                now = on_black(Colour::light_grey, true);
                break;
            default:
                break;  // f: blink with a blink font, and nothing without
        }
    }
    set_attributes(now);
}

void Parser::control(unsigned char byte) {
    switch (byte) {
        case '\n':
            handler_.action(Action::new_line, 1);
            break;
        case '\r':
            handler_.action(Action::carriage_return, 1);
            break;
        case '\t':
            handler_.action(Action::tab, 1);
            break;
        case 0x08:
            handler_.action(Action::cursor_left, 1);
            break;
        case 0x0C:
            handler_.action(Action::clear_screen, 1);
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
            handler_.action(Action::home, 1);
            break;
        case State::include_name:
            end_include_name();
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
}

CodeKind code_kind(unsigned char code) noexcept {
    Action ignored{};
    if (code >= first_cursor_right) return CodeKind::cursor_right;
    if (foreground_colour(code) >= 0 || is_background_digit(code)) return CodeKind::attribute;
    if (code >= 0x01 && code <= 0x1A) return CodeKind::toggle;  // the flags A to Z
    if (code == '`' || screen_action(code, ignored)) return CodeKind::screen;
    switch (code) {
        case 'h':
        case 'H':
        case 'i':
        case 'I':
        case 'e':
        case 'E':
        case 'n':
        case 'N':
        case 'F':
        case 'f':
        case '+':
        case '-':
        case '_':
        case 'U':
        case 'u':
        case 'V':
        case 'v':
            return CodeKind::attribute;
        case 'X':
        case 'x':
            return CodeKind::rainbow;
        case 'a':
        case 'A':
        case 'z':
            return CodeKind::glyph;
        case 't':
        case 'T':
        case 'd':
        case 'D':
            return CodeKind::stand_in;
        case 'p':
        case 'P':
        case 'q':
        case 'Q':
        case ',':
        case ';':
        case '.':
        case 's':
        case 'S':
        case '~':
        case '\\':
            return CodeKind::no_effect;
        case '!':
        case '@':
        case '#':
        case '$':
        case '%':
        case '^':
        case '&':
        case '*':
        case '(':
            return CodeKind::toggle;  // the levels 10 to 90
        case ')':
            return CodeKind::all_on;
        case '"':
            return CodeKind::include;
        case 'Z':
            return CodeKind::end;
        default:
            return CodeKind::unknown;
    }
}

bool is_known_code(unsigned char code) noexcept { return code_kind(code) != CodeKind::unknown; }

bool clears_screen(unsigned char code) noexcept { return lower(code) == 'l'; }

}  // namespace wug::display
