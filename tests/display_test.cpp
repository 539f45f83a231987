/*
 * Feeds texts to the display parser and values to the screen model, CP437 tables, palette and
 * frame names, and compares the outcome with expected values. Most parser tests go through run(),
 * which feeds a text whole or in pieces while a Trace turns each callback into words on one line,
 * to be matched with the line in a case table. Both tables are walked twice, uncut and then cut at
 * each offset, so a new case gets both checks. Parser state outlives a feed(): finish() closes
 * what a text left open, and reset() begins a new text with normal attributes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "display/at_codes.h"
#include "display/attributes.h"
#include "display/cp437.h"
#include "display/cp437_from_unicode.h"
#include "display/frame.h"
#include "display/line_width.h"
#include "display/parser.h"
#include "display/screen.h"
#include "unicode/utf8.h"

namespace wug::display {
namespace {

using namespace std::string_literals;

// The masks use the low 8 bits alone and the result is two digits wide in each case: 0x1A gives 1
// and 10, so "1A", and 7 gives "07".
std::string hex(unsigned byte) {
    static constexpr std::string_view digits = "0123456789ABCDEF";
    // The braces build a string from a list of two characters.
    return {digits[(byte >> 4) & 15], digits[byte & 15]};
}

// Writes what the parser reports as one line of words: glyph runs in quotes
// (bytes outside printable ASCII as \xHH), attributes as {foreground/background} by
// palette index with `i` for blink, actions by name, raw sequences as
// ansi(...) without their ESC. Consecutive runs merge, so the trace does not
// depend on how the text was cut into pieces.
class Trace final : public Handler {
  public:
    // A quote is opened just when no run is open, so a second call right after the first carries
    // on inside the same quotes. This is what lets a text fed in pieces give the same trace as one
    // fed whole.
    void glyphs(std::string_view cp437, Position at) override {
        if (!in_run_) {
            separate();
            out_ += '"';
            in_run_ = true;
        }
        // Quotes and backslashes are printable and go out unescaped, so a trace such as "\y" means
        // those two bytes themselves, while a backslash before x and two digits is normally a byte
        // that is not printable ASCII.
        for (const char c : cp437) {
            // Where char is signed a byte such as 0xDB would be negative; the cast makes it 219
            // for the range test below.
            const auto byte = static_cast<unsigned char>(c);
            if (byte >= 0x20 && byte < 0x7F) {
                out_ += c;
            } else {
                out_ += "\\x" + hex(byte);
            }
        }
        // Added once per call, also when the run merges with the one before it, so this list can
        // be longer than the number of quoted runs in the trace.
        places.push_back(at);
    }
    // Closes an open run first, so a change of colour in the middle of a text splits it: red A
    // then green B reads {1/0} "A" {2/0} "B". The indexes are those after the change, with high
    // intensity or a bright background already counted in.
    void attributes(const Attributes& now) override {
        separate();
        out_ += '{' + std::to_string(now.foreground_index()) + '/' + std::to_string(now.background_index()) +
                (now.blink ? "i" : "") + '}';
    }
    // Words come from the numeric value of the action, so the list of names must stay in the order
    // of the Action enumerators. A new action at the end without a name here makes at() throw
    // instead of printing a wrong word.
    void action(Action what, unsigned count, const Screen& screen) override {
        static constexpr std::array<std::string_view, 17> names{
            "nl",   "cr",    "cls", "home", "eos", "eol",   "sos",    "sol",  "line",
            "left", "right", "up",  "down", "lf",  "place", "scroll", "pause"};
        separate();
        out_ += names.at(static_cast<std::size_t>(what));
        // A count of 1 is left out, so one step down is "down" and three up are "up3". Cursor
        // right prints its count even when it is 1, and scroll prints none whatever its count.
        if (what == Action::cursor_right || (count != 1 && what != Action::scroll))
            out_ += std::to_string(count);
        // The place is read from the screen and not from the arguments, so expected traces rely on
        // the cursor having moved before the handler is told. Rows and columns count from 0 here:
        // ESC [10;5H traces as place(9,4).
        if (what == Action::place) {
            out_ += '(' + std::to_string(screen.cursor().row) + ',' + std::to_string(screen.cursor().column) +
                    ')';
        }
    }
    // The name is written without quotes, so it can't be confused with a glyph run, and the
    // brackets show that trailing spaces were dropped.
    void include(std::string_view name) override {
        separate();
        out_ += "include(" + std::string(name) + ')';
    }
    // An argument is part of the name, as in at(UP:2@12), but a width is not: @CLS-L3@ traces as
    // at(CLS@0). What the code then prints or does follows as words of its own.
    void at_code(const AtCode& code, std::uint64_t offset) override {
        separate();
        out_ += "at(" + std::string(code.name) + '@' + std::to_string(offset) + ')';
    }
    // The closing quote goes on the returned copy and the run stays open in the object, so asking
    // for the text halfway does not split a run that continues afterwards.
    [[nodiscard]] std::string text() const { return out_ + (in_run_ ? "\"" : ""); }

    std::vector<Position> places;  // of each glyph run

  private:
    // Must come before a word is appended: it closes the open run and puts one space between
    // words, with none before the first. The glyph callback skips it while a run is open, or each
    // piece would start a new quote.
    void separate() {
        if (in_run_) out_ += '"';
        in_run_ = false;
        if (!out_.empty()) out_ += ' ';
    }
    std::string out_;
    // True while out_ ends inside a quote that has not been closed yet.
    bool in_run_ = false;
};

// One text and the trace expected from it. The trace is a view, so it must point at a literal or
// at a string that lives as long as the table.
struct Case {
    std::string_view name;
    // An owning string, since some inputs are put together at run time and some hold a zero byte.
    // Such a byte needs the s suffix on its literal, because a plain character pointer would be
    // read just up to it.
    std::string input;
    std::string_view trace;
    bool ice = false;  // the caller's terminal shows bright backgrounds
};

// Every case holds whole codes and sequences, so it may end anywhere.
const std::vector<Case>& parser_cases() {
    // A hex escape takes as many hex digits as follow it, so "\x01b" would be the single byte
    // 0x1B, an ESC. That is why literals are broken after \x01 when the code letter is a digit or
    // one of a to f in either case. In the traces high intensity adds 8 to the foreground, 7
    // becoming 15, and with iCE colour a bright background adds 8 to the background, 4 becoming
    // 12. Built on the first call and shared by the tests that walk it.
    static const std::vector<Case> cases{
        {"plain text", "Hello, caller", R"("Hello, caller")"},
        {"empty", "", ""},
        // Attributes.
        {"high intensity, then colours keep it", "\x01h\x01rA\x01gB\x01kC",
         R"({15/0} {9/0} "A" {10/0} "B" {8/0} "C")"},
        {"the entry colour",
         "\x01h\x01"
         "bWUG\x01n",
         R"({15/0} {12/0} "WUG" {7/0})"},
        {"letters in either case",
         "\x01H\x01"
         "B\x01Y\x01N",
         "{15/0} {12/0} {11/0} {7/0}"},
        {"every foreground letter",
         "\x01k\x01r\x01g\x01y\x01"
         "b\x01m\x01"
         "c\x01w",
         "{0/0} {1/0} {2/0} {3/0} {4/0} {5/0} {6/0} {7/0}"},
        {"every background digit",
         "\x01"
         "1\x01"
         "2\x01"
         "3\x01"
         "4\x01"
         "5\x01"
         "6\x01"
         "7\x01"
         "0",
         "{7/1} {7/2} {7/3} {7/4} {7/5} {7/6} {7/7} {7/0}"},
        {"a colour keeps blink and background",
         "\x01i\x01"
         "2\x01"
         "c\x01h",
         "{7/0i} {7/2i} {6/2i} {14/2i}"},
        {"a background keeps the foreground and bright background",
         "\x01y\x01"
         "e\x01"
         "3\x01"
         "0",
         "{3/0} {3/8} {3/11} {3/8}", true},
        {"n resets everything",
         "\x01h\x01i\x01"
         "e\x01"
         "4\x01m\x01nX",
         R"({15/0} {15/0i} {15/4i} {13/4i} {7/0} "X")"},
        {"n resets everything, iCE colour",
         "\x01h\x01i\x01"
         "e\x01"
         "4\x01m\x01nX",
         R"({15/0} {15/8} {15/12} {13/4} {7/0} "X")", true},
        {"without iCE colour no bright background",
         "\x01"
         "e\x01"
         "4A",
         R"({7/4} "A")"},
        {"an unchanged state reports nothing", "\x01nA\x01h\x01hB\x01w", R"("A" {15/0} "B")"},
        // Screen and cursor codes.
        {"screen codes", "\x01l\x01'\x01j\x01>\x01<\x01[\x01]\x01/", "cls home eos eol left cr lf"},
        {"/ a new line unless at the start of one", "\x01/A\x01/", R"("A" nl)"},
        {"screen codes in upper case", "\x01L\x01J", "cls eos"},
        {"cursor right by byte - 127",
         "a\x01\x80"
         "b\x01\x85"
         "c\x01\xff",
         R"("a" right1 "b" right6 "c" right128)"},
        {"cursor right by nothing: DEL is no code",
         "a\x01\x7f"
         "b",
         R"("ab")"},
        // Saved attributes: + pushes, - pops.
        {"+ saves and - brings back",
         "\x01r\x01+\x01h\x01"
         "4\x01-A",
         R"({1/0} {9/0} {9/4} {1/0} "A")"},
        {"saves nest",
         "\x01r\x01+\x01g\x01+\x01"
         "b\x01-\x01-",
         "{1/0} {2/0} {4/0} {2/0} {1/0}"},
        {"+ keeps 64, and a 65th is not kept",
         "\x01r" +
             [] {
                 // Red is saved 64 times, which fills the store. After the change to {9/0} one
                 // more save is tried and must be dropped; had it been kept, the first pop would
                 // bring back {9/0} and not {1/0}.
                 std::string pushes;
                 for (int i = 0; i < 64; ++i) pushes += "\x01+";
                 return pushes;
             }() +
             "\x01h\x01+\x01g" +
             [] {
                 // The first pop goes from {10/0} to {1/0}. The next 63 bring back the same red
                 // and so report nothing, and the 65th finds nothing saved and leaves plain red as
                 // it is.
                 std::string pops;
                 for (int i = 0; i < 65; ++i) pops += "\x01-";
                 return pops;
             }(),
         "{1/0} {9/0} {10/0} {1/0}"},
        {"- with none saved: plain red stays", "\x01r\x01-A", R"({1/0} "A")"},
        {"- with none saved: normal after high", "\x01r\x01h\x01-", "{1/0} {9/0} {7/0}"},
        {"- with none saved: normal after blink", "\x01i\x01-", "{7/0i} {7/0}"},
        {"- with none saved: normal after a background",
         "\x01"
         "4\x01-",
         "{7/4} {7/0}"},
        {"- with none saved: normal after a bright background",
         "\x01"
         "e\x01-",
         "{7/8} {7/0}", true},
        {"_ keeps high intensity", "\x01h\x01_A", R"({15/0} "A")"},
        {"_ after blink", "\x01h\x01i\x01_", "{15/0} {15/0i} {7/0}"},
        {"_ after a background",
         "\x01"
         "2\x01_",
         "{7/2} {7/0}"},
        // The blink font, user and mnemonic colours: case matters.
        {"F without a blink font is high intensity",
         "\x01rA\x01"
         "FB",
         R"({1/0} "A" {9/0} "B")"},
        {"f without a blink font is nothing",
         "\x01rA\x01"
         "fB",
         R"({1/0} "AB")"},
        {"U and u: the user colours",
         "\x01i\x01"
         "4\x01U\x01u",
         "{7/0i} {7/4i} {10/0} {2/0}"},
        {"V and v: the mnemonic colours",
         "\x01"
         "4\x01V\x01"
         "4\x01v",
         "{7/4} {15/0} {15/4} {2/0}"},
        // The rainbow.
        {"X: each character the next colour, starting over", "\x01XABCDEFGHIJKLMNOP",
         R"({15/0} "A" {7/0} "B" {14/0} "C" {6/0} "D" {13/0} "E" {5/0} "F" {12/0} "G" {4/0} "H" {11/0} "I")"
         R"( {3/0} "J" {10/0} "K" {2/0} "L" {9/0} "M" {1/0} "N" {8/0} "O" {15/0} "P")"},
        {"x: the last colour stays", "\x01xABCDEFGHIJKLMNOPQ",
         R"({15/0} "A" {7/0} "B" {14/0} "C" {6/0} "D" {13/0} "E" {5/0} "F" {12/0} "G" {4/0} "H" {11/0} "I")"
         R"( {3/0} "J" {10/0} "K" {2/0} "L" {9/0} "M" {1/0} "N" {8/0} "OPQ")"},
        {"an attribute code ends the rainbow", "\x01XAB\x01hCD", R"({15/0} "A" {7/0} "B" {15/0} "CD")"},
        {"+ ends the rainbow too, the colours of before it back", "\x01XA\x01+BC",
         R"({15/0} "A" {7/0} "BC")"},
        {"a pause ends the rainbow", "\x01XA\x01pB", R"({15/0} "A" pause {7/0} "B")"},
        {"other codes and f leave it on",
         "\x01XA\x01"
         "f\x01>B",
         R"({15/0} "A" eol {7/0} "B")"},
        // Screen codes beyond those above.
        {"? a blank line", "A\x01?B\n\x01?C", R"("A" nl nl "B" nl nl "C")"},
        {"? after an empty line", "\n\x01?B", R"(nl "B")"},
        {"\\ nothing on 80 columns", "A\x01\\B", R"("AB")"},
        {"` before a control byte: home, and the byte is read", "A\x01`\nB", R"("A" home nl "B")"},
        {"` and ~ before a printable byte: a hot spot, the byte shown", "A\x01`x\x01~yB", R"("AxyB")"},
        // Codes that show glyphs or stand-ins.
        {"A and a show the Ctrl-A glyph, z the Ctrl-Z glyph",
         "1\x01"
         "A2\x01"
         "a3\x01z4",
         R"("1\x012\x013\x1A4")"},
        {"T and D: the time and date, 8 columns each",
         "\x01T|\x01"
         "d",
         R"("hh:mm am|MM/DD/YY")"},
        {"Z ends the text", "A\x01ZB\x01hC\nD", R"("A")"},
        // Codes with no effect on the screen vanish, the text after them kept.
        {"pauses, delays and sync", "a\x01Pb\x01qc\x01,d\x01;e\x01.f\x01Sg", R"("a" pause "bcdefg")"},
        {"level toggles and ) show the text", "a\x01!b\x01@c\x01#d\x01$e\x01%f\x01^g\x01&h\x01*i\x01(j\x01)k",
         R"("abcdefghijk")"},
        {"flag toggles",
         "a\x01\x01"
         "b\x01\x02"
         "c\x01\x19"
         "d",
         R"("abcd")"},
        {"unknown codes vanish with their byte",
         "a\x01=\x01O\x01"
         "9\x01"
         "8\x01 \x01{b",
         R"("ab")"},
        {"a Ctrl-A takes the byte after it, whatever it is", "A\x01\nB\x01\x1b[31mC", R"("AB[31mC")"},
        // A file shown in place.
        {"\" and a name up to the line end", "A\x01\"menu.asc\nB", R"("A" include(menu.asc) nl "B")"},
        {"\" and a name up to / or \\, spaces kept inside", "\x01\"my file/x\x01\"b\\y",
         R"(include(my file) "/x" include(b) "\y")"},
        {"\" and a name: trailing spaces dropped", "\x01\"name  \r", "include(name) cr"},
        {"\" and a name at the end of the text", "A\x01\"name", R"("A" include(name))"},
        {"\" and a name up to a high byte", "\x01\"ab\xb0", R"(include(ab) "\xB0")"},
        // Other control bytes.
        {"LF, lone CR and TAB: spaces to the next multiple of 8", "a\tb\rc\nd\t\t",
         R"("a       b" cr "c" nl "d               ")"},
        {"BS goes left, FF clears the screen",
         "a\x08"
         "b\x0c"
         "c",
         R"("a" left "b" cls "c")"},
        {"BEL rings nothing; other controls and DEL are glyphs",
         "c\x07"
         "d\x02\x0b\x0e\x12\x1c\x1f\x7f"
         "e",
         R"("cd\x02\x0B\x0E\x12\x1C\x1F\x7Fe")"},
        {"a zero byte ends the text", "a"s + '\0' + "b\x01hc", R"("a")"},
        {"a raw Ctrl-Z ends the text",
         "a\x1a"
         "b",
         R"("a")"},
        {"CP437 bytes are glyphs", "\xdb\xb0\x80\xff\xc9\xcd\xbb", R"("\xDB\xB0\x80\xFF\xC9\xCD\xBB")"},
        {"a Ctrl-Z after a Ctrl-A is a display toggle, not the end",
         "A\x01\x1a"
         "B",
         R"("AB")"},
        {"a clear after printed lines pauses first", "A\nB\x01lC", R"("A" nl "B" nl pause cls "C")"},
        {"text wraps at the last column, scrolling at the bottom",
         std::string(24, '\n') + std::string(40, 'x') + std::string(40, 'y') + "z",
         R"(nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl nl scroll nl "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy" scroll "z")"},
        // Raw ANSI sequences that pass.
        {"SGR colours", "\x1b[1;31mR\x1b[0m", R"({9/0} "R" {7/0})"},
        {"SGR with no parameters resets", "\x01h\x1b[m", "{15/0} {7/0}"},
        {"SGR background and blink", "\x1b[44;5m", "{7/4i}"},
        {"SGR blink is the bright background to iCE colour", "\x1b[44;5m", "{7/12}", true},
        {"SGR bright colours", "\x1b[93;104m", "{11/4}"},
        {"SGR bright colours, iCE colour", "\x1b[93;104m", "{11/12}", true},
        {"SGR resets of single attributes", "\x1b[1;5;45m\x1b[22;25;49m\x1b[39m", "{15/5i} {7/0}"},
        {"SGR extended colours change nothing here", "\x1b[38;5;1m\x1b[48;2;1;5;6m", ""},
        {"SGR the palette has no use for changes nothing", "\x1b[7m\x1b[4m", ""},
        {"ESC [s and ESC [u save and restore the cursor", "AB\x1b[sCD\x1b[uX", R"("ABCD" place(0,2) "X")"},
        {"cursor and erase sequences", "\x1b[2J\x1b[10;5H\x1b[f\x1b[3A\x1b[B\x1b[12C\x1b[D\x1b[K\x1b[0J",
         "cls place(9,4) place(0,0) up3 down right12 left eol eos"},
        {"3J, which erases the scrollback, is dropped", "\x1b[3JA\x1b[3KB\x1b[1J", R"("AB" sos)"},
        {"sixteen parameters still pass", "\x1b[0;0;0;0;0;0;0;0;0;0;0;0;0;0;0;1m", "{15/0}"},
        // Everything else of the terminal's language is dropped whole.
        {"OSC title ended by BEL",
         "A\x1b]0;evil title\x07"
         "B",
         R"("AB")"},
        {"OSC hyperlink ended by ST", "A\x1b]8;;http://x/\x1b\\B\x1b]8;;\x1b\\", R"("AB")"},
        {"OSC clipboard write", "\x1b]52;c;ZXZpbA==\x07ok", R"("ok")"},
        {"DCS, SOS, PM and APC strings",
         "\x1bPq#0;2;0;0;0#0~~\x1b\\1\x1bXsos\x1b\\2\x1b^pm\x1b\\3\x1b_apc\x1b\\4", R"("1234")"},
        {"two-byte escapes",
         "\x1b"
         "c\x1b"
         "7\x1b"
         "8\x1b=\x1b>\x1bM\x1b"
         "DA",
         R"("A")"},
        {"escapes with intermediates", "\x1b#8\x1b(0\x1b)B\x1b%GA", R"("A")"},
        {"device queries", "\x1b[6n\x1b[c\x1b[>c\x1b[5n\x1b[21t\x1b[14tA", R"("A")"},
        {"private modes", "\x1b[?1049h\x1b[?25l\x1b[?1000h\x1b[?2004hA", R"("A")"},
        {"other finals", "\x1b[1;24r\x1b[4h\x1b[2S\x1b[3L\x1b[5P\x1b[1@\x1b[0gA", R"("A")"},
        {"private or sub-parameter SGR", "\x1b[?1m\x1b[38:5:1m\x1b[=5mA", R"("A")"},
        {"intermediates in CSI", "\x1b[1 q\x1b[0\"pA", R"("A")"},
        {"seventeen parameters are too many", "\x1b[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1mA", R"("A")"},
        {"an overlong sequence", "\x1b[" + std::string(100, '1') + "mA", R"("A")"},
        // Broken sequences: the byte that breaks one is read as itself.
        {"ESC before a glyph", "\x1b\xdbX", R"("\xDBX")"},
        {"ESC before a control", "\x1b\nX", R"(nl "X")"},
        {"a control inside CSI", "\x1b[1\nX", R"(nl "X")"},
        {"a high byte inside CSI", "\x1b[3\xb0X", R"("\xB0X")"},
        {"Ctrl-A inside CSI", "\x1b[31\x01hX", R"({15/0} "X")"},
        {"Ctrl-A inside a string", "\x1b]0;title\x01rX", R"({1/0} "X")"},
        {"ESC inside a string starts anew", "\x1b]0;t\x1b[31mX", R"({1/0} "X")"},
        {"CAN ends a string, a raw Ctrl-Z the text", "\x1b]0;t\x18X\x1b]0;t\x1aY", R"("X")"},
        {"ESC ESC", "\x1b\x1b[32mG", R"({2/0} "G")"},
    };
    return cases;
}

// Each cut is an offset into the whole input at which one piece ends and the next begins: "abc"
// with a cut at 1 is fed as "a" and "bc". Cuts must ascend and not pass the end of the input. A
// cut at 0 or at the end feeds an empty piece, which must change nothing.
std::string run(std::string_view input, const std::vector<std::size_t>& cuts = {},
                const Samples* samples = nullptr, bool ice = false) {
    // Declared before the parser that reports to it, so it is destroyed after it.
    Trace trace;
    // True lets Ctrl-A " show a file in place; with false the same code vanishes and its name
    // comes out as text.
    Parser parser(trace, true, Terminal{.ice = ice});
    // Has to come before the first piece, because an @ fed without samples is plain text.
    if (samples != nullptr) parser.use_at_codes(*samples);
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        // The second argument is a length and not an end. With a cut below the previous one the
        // subtraction would wrap round and the piece would run to the end of the input.
        parser.feed(input.substr(from, cut - from));
        from = cut;
    }
    parser.feed(input.substr(from));
    // Closes a code that the input left open, such as a file name that runs to the end of the
    // text. Without it the include(name) of such a case would be missing from the trace.
    parser.finish();
    return trace.text();
}

TEST(DisplayParser, ReadsEachCode) {
    // A failed expectation does not stop the loop, so one run lists the names of the failing
    // cases.
    for (const Case& c : parser_cases()) EXPECT_EQ(run(c.input, {}, nullptr, c.ice), c.trace) << c.name;
}

// Files are read in chunks of 80 characters, so a code may arrive in two.
TEST(DisplayParser, GivesTheSameWhereverTheTextIsCut) {
    for (const Case& c : parser_cases()) {
        // Runs up to and including the length, so the first and the last round feed the text whole
        // with an empty piece before or after it. The rounds between them split each code at each
        // of its bytes.
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            EXPECT_EQ(run(c.input, {cut}, nullptr, c.ice), c.trace) << c.name << ", cut at " << cut;
        }
        // Cuts from 1 to the length less one leave pieces of a single byte, so a parser state that
        // has to survive several feeds in a row is tried too. An empty or one-byte input has no
        // such cut and is fed whole.
        std::vector<std::size_t> every_byte;
        for (std::size_t cut = 1; cut < c.input.size(); ++cut) every_byte.push_back(cut);
        EXPECT_EQ(run(c.input, every_byte, nullptr, c.ice), c.trace) << c.name << ", byte by byte";
    }
}

// @-codes, as the BBS expands them in a file it shows; each code is told
// with the offset of its @ before its effect.
const std::vector<Case>& at_code_cases() {
    // 127 letters between two @ signs are more than a code name may have, so the 129 bytes must
    // come out as they went in. These two strings stand before the table because its entries are
    // made from them.
    static const std::string long_name = "@" + std::string(127, 'Q') + "@";
    // Static because the case keeps a view of it, which must hold after the function has returned.
    static const std::string long_trace = '"' + long_name + '"';
    // Centring halves the columns left over: "Hi Example BBS" has 14, so (80 - 14) / 2 = 33 to the
    // right, and "Hi" gives (80 - 2) / 2 = 39. The unknown name and the trailing space on the
    // centred line are dropped and not measured. GOTOXY takes the column first and counts from 1,
    // so 3,2 becomes place(1,2), row 1 and column 2 counted from 0.
    static const std::vector<Case> cases{
        {"a value", "A@BBS@B", R"("A" at(BBS@1) "Example BBSB")"},
        {"not codes", "a@b.org @bbs@ @1X@ @@ @B S@", R"("a@b.org @bbs@ @1X@ @@ @B S@")"},
        {"an unknown name's closing @ opens a code", "@NOSUCH@BBS@", R"("@NOSUCH" at(BBS@7) "Example BBS")"},
        {"no code across a line end", "@BBS\n@", R"("@BBS" nl "@")"},
        {"a name too long", long_name, long_trace},
        {"the byte after Ctrl-A", "\x01@BBS@", R"("BBS@")"},
        {"not in a file name", "\x01\"@BBS@\n", R"(include(@BBS@) nl)"},
        {"not in an ANSI sequence", "\x1b[@BBS@", R"("BBS@")"},
        {"@NOCODE@", "@NOCODE@@BBS@", R"(at(NOCODE@0) "@BBS@")"},
        {"@EOF@", "A@EOF@B", R"("A" at(EOF@1))"},
        {"@CLEAR@ drops the line ends after it", "A@CLEAR@\n\r\n\nB\n", R"("A" at(CLEAR@1) cls "B" nl)"},
        {"@CLS@ keeps them", "A@CLS@\nB", R"("A" at(CLS@1) cls nl "B")"},
        {"@CENTER@", "@CENTER@Hi @BBS@ @NOSUCH@ \nB", R"(at(CENTER@0) right33 "Hi Example BBS" nl "B")"},
        {"@CENTER@ after text", "ab@CENTER@Hi\n", R"("ab" at(CENTER@2) cr right39 "Hi" nl)"},
        {"cursor codes", "@GOTOXY:3,2@@UP:2@@DOWN:1@@LEFT:2@@RIGHT:4@@HOME@@PUSHXY@@POPXY@",
         "at(GOTOXY:3,2@0) place(1,2) at(UP:2@12) up2 at(DOWN:1@18) down at(LEFT:2@26) left2 "
         "at(RIGHT:4@34) right4 at(HOME@43) home at(PUSHXY@49) at(POPXY@57) place(0,0)"},
        {"clears", "@CLRLINE@@CLR2EOL@@CLREOL@@CLR2EOS@",
         "at(CLRLINE@0) cr eol at(CLR2EOL@9) eol at(CLREOL@18) eol at(CLR2EOS@26) eos"},
        {"@!codes@", "@!HR@A", R"(at(!HR@0) {15/0} {9/0} "A")"},
        {"hot spots", "@~Quit~Q@@`Y`y@", R"(at(~Quit~Q@0) "Quit" at(`Y`y@9) "Y")"},
        {"invisible, runs, files and sections", "@PAUSE@@EXEC:x@@INCLUDE:f@@SYSONLY@",
         "at(PAUSE@0) at(EXEC:x@7) at(INCLUDE:f@15) at(SYSONLY@26)"},
        {"no code past a zero byte or a Ctrl-Z", "@BBS\x1a@"s + "@BBS" + '\0' + "@", R"("@BBS")"},
        {"a sample's codes take effect, unscanned", "@USER@", R"(at(USER@0) {1/0} "@BBS@")"},
        {"@RAINBOW@ colours the rest, round and round", "@RAINBOW@AB",
         R"(at(RAINBOW@0) {15/0} "A" {7/0} "B")"},
        {"after @HANGUP@ nothing", "A@HANGUP@B", R"("A" at(HANGUP@1))"},
        {"@SETSTR@ sets what @STR@ shows", "@SETSTR:x@@STR@", R"(at(SETSTR:x@0) at(STR@10) "x")"},
        {"a width pads a code that prints nothing, a bell among its columns", "@CLS-L3@A@BEEP-L3@B",
         R"(at(CLS@0) cls "   A" at(BEEP@9) "  B")"},
    };
    return cases;
}

TEST(DisplayParser, ExpandsAtCodesAsTheBbsDoes) {
    Samples samples;
    // The value of a sample is read for Ctrl-A codes but not for further @-codes: its red takes
    // effect and its @BBS@ is shown as text. An ASSERT, since the table's @USER@ case depends on
    // it.
    ASSERT_TRUE(add_sample(samples, "USER=\x01r@BBS@"));
    for (const Case& c : at_code_cases()) {
        // The iCE setting of a case is not passed on here, so a case in this table that sets it
        // would still run without bright backgrounds.
        EXPECT_EQ(run(c.input, {}, &samples), c.trace) << c.name;
    }
    // Without samples an @ is text.
    EXPECT_EQ(run("@BBS@"), R"("@BBS@")");
}

TEST(DisplayParser, GivesTheSameWhereverAtCodeTextIsCut) {
    Samples samples;
    ASSERT_TRUE(add_sample(samples, "USER=\x01r@BBS@"));
    for (const Case& c : at_code_cases()) {
        // A cut inside "@BBS@" leaves the parser unable to tell a code from text until the next
        // piece comes. The offsets in the traces must not change either, so they count from the
        // start of the text and not of the piece: A@BBS@B gives BBS@1 for each cut.
        for (std::size_t cut = 0; cut <= c.input.size(); ++cut) {
            EXPECT_EQ(run(c.input, {cut}, &samples), c.trace) << c.name << ", cut at " << cut;
        }
        std::vector<std::size_t> every_byte;
        for (std::size_t cut = 1; cut < c.input.size(); ++cut) every_byte.push_back(cut);
        EXPECT_EQ(run(c.input, every_byte, &samples), c.trace) << c.name << ", byte by byte";
    }
}

// @POS@ and @FILL@ reach from where the handler says the cursor is, and a
// value stops before the last column.
TEST(DisplayParser, ExpandsFromTheCursorColumn) {
    // Nothing is added, yet @BBS@ below has a value: "Exam" is the start of the "Example BBS" that
    // a fresh set already holds.
    const Samples samples;
    // Columns before the code count from 0 while POS counts from 1: from 70, POS:75 needs four
    // spaces to reach column 74, and the bar stands there. From 75, four characters fill columns
    // 75 to 78 and column 79 is left free, so "abab" and "Exam" are cut there. From 79 there is no
    // room and the code is reported without any glyph.
    for (const auto& [column, input, trace_text] :
         {std::tuple{std::size_t{70}, std::string_view("@POS:75@|"),
                     std::string_view(R"(at(POS:75@0) "    |")")},
          std::tuple{std::size_t{75}, std::string_view("@FILL:ab@"),
                     std::string_view(R"(at(FILL:ab@0) "abab")")},
          std::tuple{std::size_t{75}, std::string_view("@BBS-L30@"), std::string_view(R"(at(BBS@0) "Exam")")},
          std::tuple{std::size_t{79}, std::string_view("@BBS@"), std::string_view("at(BBS@0)")}}) {
        Trace trace;
        Parser parser(trace);
        parser.use_at_codes(samples);
        // Moves the cursor without printing, which puts one word, such as right70, at the front of
        // the trace.
        parser.feed("\x1b[" + std::to_string(column) + "C");
        // Makes the code under test begin a text of its own, so its offset is 0 again, while the
        // cursor stays in the column just reached.
        parser.reset();  // the screen stays as it is
        parser.feed(input);
        parser.finish();
        EXPECT_EQ(trace.text(), "right" + std::to_string(column) + " " + std::string(trace_text)) << input;
    }
}

// "A", then `ending` and the end of the text, then "hm" as a text of its
// own: what follows the end is new text, not the rest of the code.
std::string trace_after_ending(std::string_view ending) {
    // Both texts go through one parser with no reset between them, so what the first leaves behind
    // would show in the second.
    Trace trace;
    Parser parser(trace);
    parser.feed("A");
    parser.feed(ending);
    // Without this the h of "hm" would be taken as the last byte of an open ESC [31 and just the m
    // would be shown.
    parser.finish();
    parser.feed("hm");
    parser.finish();
    return trace.text();
}

TEST(DisplayParser, DropsWhatIsLeftOpenAtTheEnd) {
    // One ending for each place where a sequence can stop: after the ESC, among CSI parameters,
    // inside a string, at the ESC that might end a string, after an intermediate, and after a
    // private marker. The expected "Ahm" in a single run also shows that no attribute or action
    // was reported in between.
    const std::string_view open_endings[] = {"\x1b",         "\x1b[31", "\x1b]0;title",
                                             "\x1b]0;t\x1b", "\x1b(",   "\x1b[?25"};
    for (const std::string_view ending : open_endings) {
        EXPECT_EQ(trace_after_ending(ending), R"("Ahm")") << ending;
    }
}

// A code that needs a byte after it is ended by the end of the text as the
// BBS ends it: a lone Ctrl-A is shown, a lone Ctrl-A ` homes.
TEST(DisplayParser, EndsACodeLeftOpenAsTheBbsDoes) {
    // The glyph of the lone Ctrl-A joins the run of the text around it, so its trace has one pair
    // of quotes. A file name needs no line end to be complete, and the include is told when the
    // text finishes.
    const std::pair<std::string_view, std::string_view> endings[] = {
        {"\x01", R"("A\x01hm")"},
        {"\x01`", R"("A" home "hm")"},
        {"\x01\"name", R"("A" include(name) "hm")"},
    };
    for (const auto& [ending, trace_text] : endings) {
        EXPECT_EQ(trace_after_ending(ending), trace_text) << ending;
    }
}

// Ctrl-A Z, a zero byte and a raw Ctrl-Z end one file's text; the next file
// starts with normal attributes, nothing saved and no rainbow.
TEST(DisplayParser, EachFileStartsAfresh) {
    Trace trace;
    Parser parser(trace);
    // Leaves as much state as possible: red current and saved, the rainbow running, and the text
    // ended by Ctrl-A Z, so B is not shown.
    parser.feed("\x01r\x01+\x01XA\x01ZB");
    EXPECT_TRUE(parser.ended());
    // Still part of the ended text, so C must not appear in the trace.
    parser.feed("C");
    parser.reset();
    EXPECT_FALSE(parser.ended());
    EXPECT_FALSE(parser.rainbow());
    // High intensity is set first so that the pop has something to undo. With nothing saved it
    // falls back to normal, {7/0}; had the red survived the reset, it would bring back {1/0}.
    parser.feed("\x01h\x01-D");
    parser.finish();
    // The second {15/0} comes from Ctrl-A h and not from the rainbow. The reset went back to
    // normal without telling the handler, which therefore can't rely on its last report after a
    // reset.
    EXPECT_EQ(trace.text(), R"({1/0} {15/0} "A" {15/0} {7/0} "D")");
}

// In a file shown in place the BBS shows no further file: the code vanishes
// and its name is text.
TEST(DisplayParser, ShowsNoFileFromAFileShownInPlace) {
    Trace trace;
    Parser parser(trace, false);
    parser.feed("A\x01\"name\n");
    parser.finish();
    // The Ctrl-A and the quote are gone, while the name joins the run of the A before it.
    EXPECT_EQ(trace.text(), R"("Aname" nl)");
}

TEST(DisplayParser, AttributesLastUntilReset) {
    Trace trace;
    Parser parser(trace);
    // White is 7, and high intensity makes it 15. Blink stays a flag of its own and leaves the
    // background at 4, since this parser's terminal has no iCE colour; with it the background
    // would be 12 and blink would not be set.
    parser.feed(
        "\x01h\x01"
        "4\x01i");
    EXPECT_EQ(parser.attributes().foreground_index(), 15);
    EXPECT_EQ(parser.attributes().background_index(), 4);
    EXPECT_TRUE(parser.attributes().blink);
    // Ends the text but not its colours. A caller that wants the next text to begin in normal
    // colours has to call reset().
    parser.finish();
    EXPECT_EQ(parser.attributes().foreground_index(), 15) << "the end of a text keeps the attributes";
    parser.feed("\x01");
    // Drops both the waiting Ctrl-A and the attributes, again without a report: the trace goes
    // from {15/4i} straight to the letter.
    parser.reset();
    EXPECT_EQ(parser.attributes(), Attributes{});
    parser.feed("h");  // not a code: the reset dropped the Ctrl-A
    parser.finish();
    EXPECT_EQ(trace.text(), R"({15/0} {15/4} {15/4i} "h")");
}

// Cursor sequences move the screen's cursor, a place or a count left out or
// 0 taken as 1, and the screen keeps it within its edges.
TEST(DisplayParser, ReadsSequenceParameters) {
    // Places in a sequence count from 1 and are traced from 0, and 99;99 is held at the last row
    // and column, 23 and 79. A count is capped at 9999 in the report, even though the cursor
    // itself stops at the edge much sooner. Of sixteen parameters to H the first two count, so 1;2
    // gives place(0,1).
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"\x1b[H", "place(0,0)"},        {"\x1b[10;5H", "place(9,4)"},
        {"\x1b[;5H", "place(0,4)"},      {"\x1b[5;H", "place(4,0)"},
        {"\x1b[99;99f", "place(23,79)"}, {"\x1b[007C", "right7"},
        {"\x1b[99999999C", "right9999"}, {"\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16H", "place(0,1)"},
    };
    for (const auto& [input, trace_text] : cases) {
        Trace trace;
        Parser parser(trace);
        // No finish() is needed, because a whole sequence takes effect at its last byte.
        parser.feed(input);
        // The message leaves out the leading ESC, which a terminal showing the test output would
        // obey.
        EXPECT_EQ(trace.text(), trace_text) << input.substr(1);
    }
}

// Works out the expected kind for each of the 256 bytes and compares three functions with it, so a
// code added to the parser has to be added to the table here as well.
TEST(DisplayCodes, KnowsExactlyTheCodesTheBbsKnows) {
    struct KindCase {
        std::string_view codes;
        CodeKind kind;
    };
    // Case matters for some letters: A and a are both glyph codes, but Z ends the text while z is
    // a glyph. A byte that falls under none of the rows or ranges, such as O, 8, 9 or a space, is
    // expected to be unknown.
    const KindCase cases[] = {
        {"krgybmcwKRGYBMCW01234567hieanHIENFf+-_UuVv", CodeKind::attribute},
        {"Xx", CodeKind::rainbow},
        {"lL'jJ><[]/?`", CodeKind::screen},
        {"Aaz", CodeKind::glyph},
        {"TtDd", CodeKind::stand_in},
        {"PpQq,;.Ss~\\", CodeKind::no_effect},
        {"!@#$%^&*(", CodeKind::toggle},
        {")", CodeKind::all_on},
        {"\"", CodeKind::include},
        {"Z", CodeKind::end},
    };
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto code = static_cast<unsigned char>(byte);
        CodeKind expected = CodeKind::unknown;
        // The order of these steps decides: a range gives the kind first and a row of the table
        // may replace it. From 0x80 up a byte moves the cursor, from 0x01 to 0x1A it is a toggle,
        // and 0 and 0x1B to 0x1F stay unknown.
        if (byte >= 0x80) expected = CodeKind::cursor_right;
        if (byte >= 0x01 && byte <= 0x1A) expected = CodeKind::toggle;
        for (const KindCase& c : cases) {
            if (c.codes.find(static_cast<char>(code)) != std::string_view::npos && byte != 0)
                expected = c.kind;
        }
        EXPECT_EQ(code_kind(code), expected) << "code byte " << byte;
        // The second function must agree with the first on each byte, so known means just that the
        // kind is not unknown.
        EXPECT_EQ(is_known_code(code), expected != CodeKind::unknown) << "code byte " << byte;
        EXPECT_EQ(clears_screen(code), code == 'l' || code == 'L') << "code byte " << byte;
    }
}

TEST(DisplayCodes, MeasuresTheVisibleWidthOfALine) {
    struct WidthCase {
        std::string_view line;
        std::size_t width;
    };
    // The lines around column 80 are built here. In moved_on, 80 and 5 characters reach 85, the
    // move right adds 10 and the X makes 96. In ended, the CR LF moves to a new row, whose two
    // characters do not add to the 80 of the first.
    const std::string eighty(80, 'x');
    const std::string wrapped = eighty + "x";
    const std::string moved_on = eighty + "xxxxx\x1b[10CX";
    const std::string ended = eighty + "\r\nAB";
    const std::string tab_at_the_edge = std::string(79, 'x') + "\tB";
    const std::string after_the_tab = std::string(79, 'x') + "\tBC";
    // The width is the furthest column a character reaches, not the number of characters and not
    // where the cursor ends. ABC, two steps left and XYZ cover columns 0 to 3, which is 4. A, six
    // to the right and B make 8, while a move with nothing printed after it adds nothing, so A and
    // a jump of 128 stay at 1.
    const WidthCase cases[] = {
        {"", 0},
        {"Hello", 5},
        {"\x01h\x01"
         "bHi\x01n",
         2},
        {"\x01l\x01"
         "4\x01"
         "eAB",
         2},
        {"\tX", 9},
        {"abc\tX", 9},
        {"1234567\tX", 9},
        {"12345678\tX", 17},
        {"\xdb\xdb\xb0", 3},
        {"A\x01\x85"
         "B",
         8},
        {"A\x01\x7f"
         "B",
         2},
        {"ABC\rX", 3},
        {"ABC\x01[X", 3},
        {"ABC\x01<\x01<XYZ", 4},
        {"\x01<\x01<AB", 2},
        {"AB\x01]CD", 4},
        {"ABC\x01/DE", 3},
        {"\x1b[1;31mAB\x1b[0m", 2},
        {"A\x1b[5CB", 7},
        {"ABCD\x1b[2DX", 4},
        {"ABC\x1b[1;10HX", 10},
        {"A\x07\x1b]0;a long title\x07"
         "B",
         2},
        {"A\x01pB\x01"
         "aC",
         4},
        {"\x01T \x01"
         "D",
         17},
        {"AB\x01ZCDEF", 2},
        {"AB\x02\x7f", 4},
        {eighty, 80},
        // Past the last column a line goes on on the next row: each row it
        // runs onto counts a whole screen width; a row it moves to does not.
        {wrapped, 81},
        {moved_on, 96},
        {ended, 80},
        {tab_at_the_edge, 80},
        {after_the_tab, 81},
        {"A\x01\xff", 1},
    };
    for (const WidthCase& c : cases) EXPECT_EQ(visible_width(c.line), c.width) << '"' << c.line << '"';
}

// The caller's screen as the BBS drives it: the terminal holds the cursor on
// the last column until the next character, where the BBS's own column is 0
// already; the top row goes off the screen below the last.
TEST(DisplayScreen, KeepsTheCursorAsTheCallersTerminalDoes) {
    // The steps build on each other: each expectation depends on the cursor and the counts left by
    // the calls above it.
    Screen screen;
    // The return value is how many columns were taken, here 80 of 100, so a caller has to write
    // the remaining 20 in a further call.
    EXPECT_EQ(screen.write(100), 80U) << "a row takes no more than its columns";
    EXPECT_EQ(screen.cursor(), (Position{0, 79}));
    EXPECT_TRUE(screen.wrap_pending());
    EXPECT_EQ(screen.column(), 0U);
    // The return goes to column 0 of the same row and the line feed then moves down one. Had the
    // held wrap been carried out first, the cursor would be on row 2 with an empty row left
    // between.
    screen.carriage_return();
    screen.line_feed();
    EXPECT_EQ(screen.cursor(), (Position{1, 0})) << "80 characters and CR LF take one row";
    EXPECT_EQ(screen.lines(), 1U);
    EXPECT_EQ(screen.write(3), 3U);
    screen.line_feed();
    EXPECT_EQ(screen.cursor(), (Position{2, 3})) << "a bare LF keeps the column";
    // A move to the last column differs from a character printed there: it leaves no wrap waiting.
    screen.right(200);
    EXPECT_EQ(screen.cursor().column, 79U) << "moves stop at the edge";
    EXPECT_FALSE(screen.wrap_pending());
    screen.save();
    // From row 2, 21 new lines reach row 23 and the other 9 scroll. The absolute row adds the two,
    // 23 + 9 = 32.
    for (int i = 0; i < 30; ++i) screen.new_line();
    EXPECT_EQ(screen.cursor(), (Position{23, 0}));
    EXPECT_EQ(screen.scrolled(), 9U);
    EXPECT_EQ(screen.absolute_row(), 32U);
    // The saved place is a row of the screen, not of the text: it comes back as (2,79) although 9
    // rows have scrolled off since it was saved.
    screen.restore();
    EXPECT_EQ(screen.cursor(), (Position{2, 79}));
    screen.down(100);
    EXPECT_EQ(screen.cursor().row, 23U) << "a move down never scrolls";
    EXPECT_EQ(screen.scrolled(), 9U);
    // Sets the count of lines back to 0 along with the cursor.
    screen.clear();
    EXPECT_EQ(screen.cursor(), (Position{0, 0}));
    EXPECT_EQ(screen.lines(), 0U);
    // Columns and rows come from the terminal and are not fixed at 80 by 24. The 40 characters
    // taken fill row 0 and leave the wrap waiting; the next one goes to row 1 first, and the
    // cursor ends up after it, at column 1.
    Screen wide(Terminal{.columns = 40, .rows = 5});
    EXPECT_EQ(wide.write(50), 40U);
    EXPECT_EQ(wide.write(1), 1U);
    EXPECT_EQ(wide.cursor(), (Position{1, 1})) << "the next character goes on on the next row";
}

TEST(Cp437, MapsTheGlyphsOfThePc) {
    struct GlyphCase {
        unsigned char byte;
        char32_t unicode;
    };
    // Some glyphs resemble two Unicode characters and the choice is fixed here: 0xE1 is the sharp
    // s and not beta, 0xE6 the micro sign and not mu, 0xEA Greek omega and not the ohm sign. 0xFF
    // is a no-break space, not a plain one.
    const GlyphCase cases[] = {
        {' ', U' '},       {'A', U'A'},       {'~', U'~'},       {0x80, U'\u00C7'}, {0x81, U'\u00FC'},
        {0x9B, U'\u00A2'}, {0x9E, U'\u20A7'}, {0x9F, U'\u0192'}, {0xA9, U'\u2310'}, {0xB0, U'\u2591'},
        {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xB3, U'\u2502'}, {0xBA, U'\u2551'}, {0xBF, U'\u2510'},
        {0xC4, U'\u2500'}, {0xC5, U'\u253C'}, {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xCE, U'\u256C'},
        {0xD9, U'\u2518'}, {0xDA, U'\u250C'}, {0xDB, U'\u2588'}, {0xDC, U'\u2584'}, {0xDD, U'\u258C'},
        {0xDE, U'\u2590'}, {0xDF, U'\u2580'}, {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'},
        {0xEA, U'\u03A9'}, {0xF9, U'\u2219'}, {0xFA, U'\u00B7'}, {0xFB, U'\u221A'}, {0xFC, U'\u207F'},
        {0xFD, U'\u00B2'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
    };
    for (const GlyphCase& c : cases) {
        EXPECT_EQ(cp437_to_unicode(c.byte), c.unicode) << "byte " << static_cast<unsigned>(c.byte);
    }
}

TEST(Cp437, KeepsAsciiAndGivesEveryHighByteItsOwnPrintableGlyph) {
    // Inserting a character that is there already gives false, so two bytes with one glyph fail.
    // With no repeats, a character can be taken back to one byte without doubt.
    std::set<char32_t> seen;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const char32_t c = cp437_to_unicode(static_cast<unsigned char>(byte));
        if (byte < 0x80) {
            // The control bytes below 0x20 and DEL stay themselves here, and their picture glyphs
            // come from screen_glyph() instead.
            EXPECT_EQ(c, static_cast<char32_t>(byte));
        } else {
            // Never a C1 control, which a terminal would obey.
            EXPECT_GE(c, U'\u00A0') << "byte " << byte;
        }
        EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " repeats a glyph";
    }
}

// Each character as its byte; ? for one the code page lacks, and one ? for
// each byte of a sequence that spells no character.
TEST(Cp437, TakesUtf8TextAsTyped) {
    struct TypedCase {
        std::string_view utf8;
        std::string_view cp437;
    };
    const TypedCase cases[] = {
        {"Vorn's Place", "Vorn's Place"},
        {"Caf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xc2\xa0", "Caf\x82 \xc9\xcd\xbb \xff"},
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "? ?"},
        {"\xe2\x82z \xc3", "??z ?"},
        {"\xc0\xaf \xe0\x80\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \x80", "?? ??? ??? ???? ?"},
    };
    for (const TypedCase& c : cases) EXPECT_EQ(cp437_from_utf8(c.utf8), c.cp437) << c.cp437;
}

// A byte's UTF-8, as text and as the screen draws it: known glyphs, and for
// every byte one whole character that is its glyph.
TEST(Utf8, EncodesCp437TextByteByByte) {
    struct GlyphCase {
        unsigned char byte;
        std::string_view text;
        std::string_view screen;
    };
    // The two columns differ for 0x01, 0x1A and 0x7F: as text they stay control characters, and on
    // the screen they are drawn as pictures. From 0x80 up the rows show the same in both.
    const GlyphCase cases[] = {
        {'A', "A", "A"},     {0x01, "\x01", "☺"},
        {0x1A, "\x1a", "→"}, {0x7F, "\x7f", "⌂"},
        {0x82, "é", "é"},    {0x9E, "₧", "₧"},
        {0xC9, "╔", "╔"},    {0xDB, "█", "█"},
        {0xE0, "α", "α"},    {0xFF, "\xc2\xa0", "\xc2\xa0"},
    };
    for (const GlyphCase& c : cases) {
        EXPECT_EQ(cp437_utf8(c.byte), c.text) << "byte " << static_cast<unsigned>(c.byte);
        EXPECT_EQ(screen_glyph_utf8(c.byte), c.screen) << "byte " << static_cast<unsigned>(c.byte);
    }
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        // Pairs each function's UTF-8 with the character that its own table gives for the byte, so
        // both encodings go through one check.
        for (const auto& [utf8, glyph] : {std::pair{cp437_utf8(b), cp437_to_unicode(b)},
                                          std::pair{screen_glyph_utf8(b), screen_glyph(b)}}) {
            // Comparing the decoded length with the size of the string shows that it holds one
            // character and nothing after it.
            EXPECT_EQ(unicode::decode(utf8), (unicode::Decoded{glyph, utf8.size()})) << "byte " << byte;
        }
    }
    std::string out;
    append_cp437_as_utf8(out, "\xc9\xcd\xbb Caf\x82 \xdb\xb2\xb1\xb0");
    EXPECT_EQ(out, "╔═╗ Café █▓▒░");
    out.clear();
    // The same control bytes that the text form would pass through come out as drawable glyphs
    // here.
    append_screen_glyphs(out, "\x01\x1a\x7f\xdb");
    EXPECT_EQ(out, "☺→⌂█");
}

TEST(Palette, HoldsTheSixteenColours) {
    // High intensity moves the foreground up by 8 in the palette. Black, 0, becomes the dark grey
    // at 8, and brown, 3, becomes the yellow at 11; normal text is 7 on 0.
    Attributes dark_grey;
    dark_grey.foreground = Colour::black;
    dark_grey.high = true;
    EXPECT_EQ(palette_hex[dark_grey.foreground_index()], "#555555");
    Attributes yellow;
    yellow.foreground = Colour::brown;
    EXPECT_EQ(palette_hex[yellow.foreground_index()], "#AA5500");
    yellow.high = true;
    EXPECT_EQ(palette_hex[yellow.foreground_index()], "#FFFF55");
    const Attributes start;
    EXPECT_EQ(palette_hex[start.foreground_index()], "#AAAAAA");
    EXPECT_EQ(palette_hex[start.background_index()], "#000000");
}

// The header and footer that go with a datafile: the number as typed, and
// back from the datafile's name in any case, whatever folder it is in.
TEST(Frame, NamesTheFilesOfAWugfileNumber) {
    // The number is handled as text, so the leading zero of "07" has to appear in the three names.
    const display::frame::Names names = display::frame::names_for("07");
    EXPECT_EQ(names.datafile, "wug07.dat");
    EXPECT_EQ(names.header, "header07.wug");
    EXPECT_EQ(names.footer, "footer07.wug");
    // The number is a string here too, since 07 and 7 would name different files, and it is empty
    // when the name is not that of a datafile.
    struct Named {
        std::string datafile;
        std::optional<std::string> number;
    };
    // Case and folder don't matter, but the number, the start and the ending do: wug.dat has no
    // number, wug1.txt ends wrongly, news1.dat starts wrongly, and a header is not taken for its
    // datafile.
    const Named cases[] = {{"wug1.dat", "1"},
                           {"WUG07.DAT", "07"},
                           {"boards/main/wug2.dat", "2"},
                           {"wug.dat", std::nullopt},
                           {"wug1.txt", std::nullopt},
                           {"news1.dat", std::nullopt},
                           {"header1.wug", std::nullopt}};
    for (const Named& c : cases) EXPECT_EQ(display::frame::number_of(c.datafile), c.number) << c.datafile;
}

}  // namespace
}  // namespace wug::display
