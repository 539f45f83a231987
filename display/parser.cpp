#include "display/parser.h"

#include <algorithm>
#include <limits>

namespace wug::display {
namespace {

constexpr unsigned char esc = 0x1B;
constexpr std::size_t no_run = std::numeric_limits<std::size_t>::max();

constexpr bool is_glyph(unsigned char byte) noexcept { return (byte >= 0x20 && byte < 0x7F) || byte >= 0x80; }

// How many glyph bytes `text` begins with, taken as one run before the
// state machine sees a byte, as text is mostly glyphs.
std::size_t glyph_run(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && is_glyph(static_cast<unsigned char>(text[i]))) ++i;
    return i;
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

// Cursor right by (byte - 127) columns: 0x7F moves nowhere, 0xFF 128 columns.
constexpr unsigned first_cursor_right = 0x7F;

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
        default:
            return false;
    }
}

constexpr std::string_view passing_finals = "mHfABCDJK";

}  // namespace

void Parser::flush_run(std::string_view text, std::size_t end) {
    if (run_start_ == no_run) return;
    handler_.glyphs(text.substr(run_start_, end - run_start_));
    run_start_ = no_run;
}

void Parser::feed(std::string_view text) {
    run_start_ = no_run;
    std::size_t i = 0;
    while (i < text.size()) {
        if (state_ == State::text) {
            const std::size_t glyphs = glyph_run(text.substr(i));
            if (glyphs > 0) {
                if (run_start_ == no_run) run_start_ = i;
                i += glyphs;
                if (i == text.size()) break;
            }
        }
        const auto byte = static_cast<unsigned char>(text[i]);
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
                if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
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
        }
        if (!again) ++i;
    }
    flush_run(text, text.size());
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
    Attributes now = attributes_;
    Action what{};
    if (const int fg = foreground_colour(byte); fg >= 0) {
        now.foreground = colour(static_cast<unsigned>(fg));
    } else if (is_background_digit(byte)) {
        now.background = colour(static_cast<unsigned>(byte - '0'));
    } else if (lower(byte) == 'h') {
        now.high = true;
    } else if (lower(byte) == 'i') {
        now.blink = true;
    } else if (lower(byte) == 'e') {
        now.bright_background = true;
    } else if (lower(byte) == 'n') {
        now = Attributes{};
    } else if (screen_action(byte, what)) {
        handler_.action(what, 1);
        return;
    } else if (byte >= first_cursor_right) {
        if (byte > first_cursor_right) handler_.action(Action::cursor_right, byte - first_cursor_right);
        return;
    } else {
        return;  // no effect on the screen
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
        default:
            break;  // BEL and the rest: a preview sends the terminal none
    }
}

void Parser::finish() {
    state_ = State::text;
    sequence_size_ = 0;
}

void Parser::reset() {
    finish();
    attributes_ = Attributes{};
}

bool is_known_code(unsigned char code) noexcept {
    Action ignored{};
    const unsigned char c = lower(code);
    return foreground_colour(c) >= 0 || is_background_digit(c) || c == 'h' || c == 'i' || c == 'e' ||
           c == 'n' || c == 'a' || screen_action(c, ignored) || code >= first_cursor_right;
}

bool clears_screen(unsigned char code) noexcept { return lower(code) == 'l'; }

}  // namespace wug::display
