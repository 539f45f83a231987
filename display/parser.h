#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "display/attributes.h"

namespace wug::display {

inline constexpr char ctrl_a_byte = '\x01';

// What a display file asks of the screen besides text and colours.
enum class Action : std::uint8_t {
    new_line,                // LF in the text: the start of the next line
    carriage_return,         // a lone CR, or Ctrl-A [
    tab,                     // TAB: to the next multiple of 8 columns
    clear_screen,            // Ctrl-A l: clear the screen and home the cursor
    home,                    // Ctrl-A '
    clear_to_end_of_screen,  // Ctrl-A j
    clear_to_end_of_line,    // Ctrl-A >
    cursor_left,             // Ctrl-A <
    line_feed,               // Ctrl-A ]: one line down, same column
    conditional_new_line,    // Ctrl-A /: a new line unless at column 1
    cursor_right,            // Ctrl-A and a byte 0x7F-0xFF: (byte - 127) columns right
};

// A raw ANSI sequence ESC [ params final of the kinds display files carry:
// the parameters are digits and semicolons only, the final byte one of
// m H f A B C D J K. Nothing else of the terminal's language gets through.
struct AnsiSequence {
    std::string_view bytes;  // the whole sequence, ESC to the final byte
    char final = 'm';
    // Each parameter's value, 0 where it was left out; values are capped.
    std::span<const std::uint16_t> params;
};

// Receives what the parser finds, in order.
class Handler {
  public:
    virtual ~Handler() = default;
    // A run of bytes each of which takes one cell: 0x20-0x7E and 0x80-0xFF,
    // in CP437.
    virtual void glyphs(std::string_view cp437) = 0;
    // The attributes have just become `now` (after a Ctrl-A code or an SGR
    // sequence; only when they differ from before).
    virtual void attributes(const Attributes& now) = 0;
    // `count` is the number of columns for cursor_right, 1 for the others.
    virtual void action(Action what, unsigned count) = 0;
    // A raw sequence that may reach a terminal. For SGR (final 'm') the
    // attributes() call for its effect, if any, comes first.
    virtual void ansi(const AnsiSequence& sequence) = 0;
};

// Turns display text into glyphs, attribute changes and screen actions. It
// may be fed the text in any pieces: a Ctrl-A or an escape sequence split
// between two pieces is understood as if the text had come whole.
//
// A Ctrl-A code is the byte 0x01 and whatever byte follows it; codes with no
// effect on the screen (pauses, the literal Ctrl-A, unknown bytes) vanish.
// Other control bytes except LF, CR and TAB are dropped, BEL included, as are
// all escape sequences but the ANSI ones above, together with their
// parameters and any string they carry (OSC, DCS and the like), so a file can
// send a terminal nothing but text, colours and cursor moves.
class Parser {
  public:
    explicit Parser(Handler& handler) : handler_(handler) {}

    void feed(std::string_view text);
    // The text is over: a Ctrl-A or escape sequence left open is dropped.
    void finish();
    // Back to the start of a screen: normal attributes, nothing pending.
    void reset();

    [[nodiscard]] const Attributes& attributes() const noexcept { return attributes_; }

  private:
    enum class State : std::uint8_t {
        text,
        ctrl_a,
        escape,               // after ESC
        escape_intermediate,  // ESC and bytes 0x20-0x2F, waiting for the final byte
        csi,                  // ESC [, collecting a sequence that may pass
        csi_ignored,          // ESC [ of a kind that never passes, waiting for its final byte
        string,               // OSC, DCS, SOS, PM, APC: up to BEL or ESC backslash
        string_escape,        // ESC inside such a string
    };
    static constexpr std::size_t max_sequence = 64;
    static constexpr std::size_t max_params = 16;

    void code(unsigned char byte);
    void control(unsigned char byte);
    void csi_byte(unsigned char byte);
    void finish_csi(char final);
    void apply_sgr(std::span<const std::uint16_t> params);
    void set_attributes(const Attributes& now);
    // Hands the glyph run that ends before `end` to the handler.
    void flush_run(std::string_view text, std::size_t end);

    Handler& handler_;
    Attributes attributes_;
    State state_ = State::text;
    std::array<char, max_sequence> sequence_{};
    std::size_t sequence_size_ = 0;
    std::size_t run_start_ = 0;
};

// For a byte that follows Ctrl-A: whether a Synchronet BBS knows it as one of
// the codes understood here (colours, attributes, screen and cursor codes,
// cursor right, and `a`, the literal Ctrl-A). Letters in either case.
[[nodiscard]] bool is_known_code(unsigned char code) noexcept;
// Whether that code clears the screen (Ctrl-A l).
[[nodiscard]] bool clears_screen(unsigned char code) noexcept;

}  // namespace wug::display
