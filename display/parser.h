#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "display/at_codes.h"
#include "display/attributes.h"
#include "display/screen.h"

namespace wug::display {

inline constexpr char ctrl_a_byte = '\x01';

// What the text did to the screen besides writing glyphs, told once the
// screen has done it.
enum class Action : std::uint8_t {
    new_line,                  // CR LF, an LF in the text: the start of the next line
    carriage_return,           // a lone CR, or Ctrl-A [
    clear_screen,              // clear and home
    home,                      // the top left
    clear_to_end_of_screen,    // from the cursor on
    clear_to_end_of_line,      // from the cursor on
    clear_to_start_of_screen,  // up to the cursor
    clear_to_start_of_line,    // up to the cursor
    clear_line,                // the cursor's whole row
    cursor_left,
    cursor_right,
    cursor_up,
    cursor_down,
    line_feed,  // one row down, same column: Ctrl-A ]
    place,      // to a place counted from the top left
    scroll,     // the top row went off the screen (told before what made it go)
    // The BBS waits for a key: its prompt shows at the cursor and is then
    // rubbed out. Before it clears a screen that holds lines the caller has
    // not yet been asked to read it does so on the next line.
    pause,
};

// What the byte after a Ctrl-A does, as the BBS shows a display file.
enum class CodeKind : std::uint8_t {
    attribute,     // colours, H I E N F f + - _ U u V v
    rainbow,       // X x: each character after it in the next colour of a list
    screen,        // clears and cursor moves
    cursor_right,  // a byte 0x80-0xFF
    glyph,         // A and z: the Ctrl-A and Ctrl-Z glyphs
    stand_in,      // T and D: the time or date, eight columns
    no_effect,     // pauses, delays, the hot spots, \ on 80 columns
    toggle,        // display off or on for callers below a level or without a flag
    all_on,        // ) : display on again for every caller
    include,       // " and a file name: that file shown in place
    end,           // Z: nothing after it in the file is shown
    unknown,       // the BBS knows no such code: both bytes vanish
};

// Receives what the parser finds, in order, already placed on the screen.
class Handler {
  public:
    virtual ~Handler() = default;
    // A run of bytes each of which takes one cell (0x20-0x7E and 0x80-0xFF,
    // in CP437), all on one row from `at` on.
    virtual void glyphs(std::string_view cp437, Position at) = 0;
    // The attributes have just become `now` (after a Ctrl-A code or an SGR
    // sequence; only when they differ from before), as the caller's
    // terminal shows them.
    virtual void attributes(const Attributes& now) = 0;
    // `count`: the columns or rows of a cursor move, 1 for the others.
    // `screen` is as the action left it.
    virtual void action(Action what, unsigned count, const Screen& screen) = 0;
    // Ctrl-A " and the name after it: the BBS shows that file here.
    virtual void include(std::string_view /*name*/) {}
    // A Ctrl-A code, told before its effect; `offset` is where its byte
    // after the Ctrl-A lies among the bytes fed since reset().
    virtual void ctrl_a(unsigned char /*code*/, std::uint64_t /*offset*/) {}
    // An @-code, told before its effect reaches the handler; `offset` is
    // where its @ lies among the bytes fed since reset(). Files, sections
    // and the codes that would run something are the handler's to act on.
    virtual void at_code(const AtCode& /*code*/, std::uint64_t /*offset*/) {}
    // A form feed or an escape sequence, which the BBS sends on as they are,
    // told once it is over and before its effect: `start` is its first bytes
    // (a long one's cut short), `kept` whether the parser reads it (the
    // others are dropped, as are sequences the end of the text breaks off),
    // `offset` where its first byte lies among the bytes fed since reset().
    virtual void terminal_code(std::string_view /*start*/, bool /*kept*/, std::uint64_t /*offset*/) {}
};

// Turns display text into glyphs, attribute changes and screen actions. It
// may be fed the text in any pieces: a Ctrl-A or an escape sequence split
// between two pieces is understood as if the text had come whole.
//
// A Ctrl-A code is the byte 0x01 and whatever byte follows it (code_kind()
// says what each does); codes with no effect on the screen vanish with their
// byte. The Ctrl-A and Ctrl-Z glyphs, the time and date stand-ins and the
// rainbow's colours come out as glyphs and attributes like any others. A
// zero byte, a raw Ctrl-Z or Ctrl-A Z ends the text: nothing after it is
// reported until reset(). (A Ctrl-Z right after a Ctrl-A is that code's
// byte, a display toggle, and ends nothing.) Control bytes other than LF, CR, TAB, BS, FF, BEL
// and ESC are glyphs, as is DEL; a TAB is spaces to the next multiple of 8,
// as the BBS sends it. Of the terminal's own language only the sequences
// display files carry are read, ESC [ with digits and semicolons and one of
// m H f A B C D J K (J and K for 0-2 alone: 3J erases the terminal's
// scrollback), and ESC [ s and ESC [ u, which save and restore the cursor:
// colours and moves of the screen, which the views then write their own
// way. Everything else is dropped, together with its parameters
// and any string it carries (OSC, DCS and the like).
class Parser {
  public:
    // `includes`: whether Ctrl-A " shows a file; the BBS shows none from a
    // file it is already showing in place, and the code then vanishes.
    // The parser keeps a screen of its own, for the terminal given...
    explicit Parser(Handler& handler, bool includes = true, const Terminal& terminal = {})
        : handler_(handler), includes_(includes), own_screen_(terminal), screen_(&own_screen_) {}
    // ...or shares one: a file shown in place goes on where the text
    // around it left the screen, and that text after it.
    Parser(Handler& handler, Screen& screen, bool includes)
        : handler_(handler), includes_(includes), screen_(&screen) {}
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() = default;

    [[nodiscard]] const Screen& screen() const noexcept { return *screen_; }
    // The screen as it is at the start of a text shown after other text.
    void set_screen(const Screen& screen) noexcept { *screen_ = screen; }

    // From now on @-codes are expanded as the BBS expands them in a file it
    // shows, values from `samples`, which must outlive the parser.
    void use_at_codes(const Samples& samples) noexcept { samples_ = &samples; }

    void feed(std::string_view text);
    // The text is over: a code left open is taken as the end of the text
    // makes it (a lone Ctrl-A shows its glyph); an escape sequence left open
    // is dropped.
    void finish();
    // No more text comes for a code held back to see how it goes on:
    // decide it now, as finish() does.
    void settle();
    // Back to the start of a file: normal attributes, no saved attributes,
    // no rainbow, nothing pending.
    void reset();

    // Goes on in `now`, which the handler already shows (text shown in place
    // by another parser has left it so), without telling the handler.
    void continue_with(const Attributes& now) noexcept {
        attributes_ = now;
        shown_ = shown(now);
    }
    [[nodiscard]] const Attributes& attributes() const noexcept { return attributes_; }
    // Those attributes as the caller's terminal shows them.
    [[nodiscard]] Attributes shown_attributes() const noexcept { return shown(attributes_); }
    // Whether the text has ended (a zero byte, a raw Ctrl-Z or Ctrl-A Z).
    [[nodiscard]] bool ended() const noexcept { return state_ == State::ended; }
    // Whether the rainbow is on: the next character takes its next colour.
    [[nodiscard]] bool rainbow() const noexcept { return rainbow_ != no_rainbow; }
    // The BBS waits here for a key, as it does after its own messages.
    void pause() { act(Action::pause); }
    // Whether a Ctrl-A waits for its code's byte.
    [[nodiscard]] bool awaiting_code() const noexcept { return state_ == State::ctrl_a; }
    // Whether an escape sequence waits for its end.
    [[nodiscard]] bool in_sequence() const noexcept {
        return state_ >= State::escape && state_ <= State::string_escape;
    }

    // The stand-ins for Ctrl-A T and D without @-codes, as wide as the time
    // and date.
    static constexpr std::string_view time_stand_in = "hh:mm am";
    static constexpr std::string_view date_stand_in = "MM/DD/YY";

  private:
    enum class State : std::uint8_t {
        text,
        ctrl_a,
        backtick,             // Ctrl-A `, waiting to see what byte follows
        include_name,         // Ctrl-A ", collecting the file name
        escape,               // after ESC
        escape_intermediate,  // ESC and bytes 0x20-0x2F, waiting for the final byte
        csi,                  // ESC [, collecting a sequence that may pass
        csi_ignored,          // ESC [ of a kind that never passes, waiting for its final byte
        string,               // OSC, DCS, SOS, PM, APC: up to BEL or ESC backslash
        string_escape,        // ESC inside such a string
        ended,                // the text is over
    };
    static constexpr std::size_t max_sequence = 64;
    static constexpr std::size_t max_params = 16;
    static constexpr std::size_t max_saved = 64;
    static constexpr std::size_t max_name = 128;
    static constexpr std::size_t no_rainbow = 0xFF;
    static constexpr std::size_t max_told = 40;  // the bytes of a sequence terminal_code() is told

    void scan(std::string_view text, std::uint64_t base, bool final);
    [[nodiscard]] bool at_codes_on() const noexcept { return samples_ != nullptr && !nocode_ && !expanding_; }
    // Acts on the code at the start of `rest`; returns the bytes it takes.
    std::size_t at_code(const AtCode& found, std::string_view rest);
    std::size_t at_control(const AtCode& found, std::string_view rest);
    // The spaces a width modifier asks for after a code that prints nothing
    // of its own.
    void pad_after(const AtCode& found);
    // What a code that prints nothing changes for the rest of the call:
    // the rainbow, a hang-up, the string @STR@ shows.
    void state_of_the_call(const AtCode& found);
    // Text a code prints, through the parser (its Ctrl-A codes take effect)
    // but not scanned for @-codes again.
    void expansion(std::string_view text);
    void code(unsigned char byte);
    void attribute_code(unsigned char byte);
    // Ctrl-A T or D: the time or date as @TIME@ and @DATE@ show it, or
    // without @-codes their stand-ins.
    void clock_code(bool time);
    void control(unsigned char byte);
    // A sequence begins at the ESC at `offset`; goes on with `byte`; is
    // over, and the handler told.
    void begin_sequence(std::uint64_t offset);
    void sequence_byte(unsigned char byte);
    void end_sequence(bool kept);
    void csi_byte(unsigned char byte);
    void finish_csi(char final);
    void apply_sgr(std::span<const std::uint16_t> params);
    void set_attributes(const Attributes& now);
    // The handler told of `held` as the caller's terminal shows it.
    void show(const Attributes& held);
    // What the caller's terminal shows of the attributes the BBS holds.
    [[nodiscard]] Attributes shown(const Attributes& held) const noexcept;
    // The screen does `what` and the handler is told.
    void act(Action what, unsigned count = 1);
    void new_line();
    void clear_screen(bool may_pause);
    void end_include_name();
    // Glyphs to the handler, each in its rainbow colour while that is on.
    void put_glyphs(std::string_view cp437);
    void emit_glyphs(std::string_view cp437);
    // Glyphs onto the screen, a row at a time.
    void write_glyphs(std::string_view cp437);
    // Hands the glyph run that ends before `end` to the handler.
    void flush_run(std::string_view text, std::size_t end);

    Handler& handler_;
    bool includes_;
    Screen own_screen_;
    Screen* screen_;
    Attributes attributes_;
    State state_ = State::text;
    std::array<char, max_sequence> sequence_{};
    std::size_t sequence_size_ = 0;
    std::size_t run_start_ = 0;
    std::array<Attributes, max_saved> saved_{};
    std::size_t saved_size_ = 0;
    std::size_t rainbow_ = no_rainbow;  // the index of the next colour
    bool rainbow_repeats_ = false;      // X: after the last colour, the first
    std::string name_;
    const Samples* samples_ = nullptr;  // none: @ is text
    bool nocode_ = false;               // @NOCODE@ has been seen in this file
    bool expanding_ = false;            // feeding what a code prints
    bool skip_line_ends_ = false;       // after @CLEAR@
    bool wrap_ = false;                 // @WRAP@
    bool truncate_ = false;             // @TRUNCATE@
    Attributes shown_;                  // what the handler was last told
    // The start of a code that may go on in the next piece, and where it
    // lies among the bytes fed.
    std::string held_;
    std::uint64_t held_offset_ = 0;
    std::uint64_t fed_ = 0;                   // the bytes fed since reset()
    std::string told_;                        // the start of the escape sequence being read
    std::uint64_t told_offset_ = 0;           // where its ESC lies
    std::uint64_t string_escape_offset_ = 0;  // where the ESC inside a string lies
    std::string string_;                      // set by @SETSTR:x@
    bool string_set_ = false;
};

// What a byte that follows Ctrl-A does (letters in either case, except
// F f U u V v X x Z z, whose case matters).
[[nodiscard]] CodeKind code_kind(unsigned char code) noexcept;
// Whether a Synchronet BBS knows that byte as a code.
[[nodiscard]] bool is_known_code(unsigned char code) noexcept;
// The columns the code moves the cursor on a line with room for them: a
// cursor right its count, a glyph code one, the time and date eight, the
// others none.
[[nodiscard]] unsigned code_columns(unsigned char code) noexcept;
// Whether that code clears the screen (Ctrl-A l).
[[nodiscard]] bool clears_screen(unsigned char code) noexcept;

}  // namespace wug::display
