/*
 * Runs wugview inside the test process and compares its exit status, standard output and standard
 * error, mostly byte for byte, with tables of expected values. The wugview() helper feeds a string
 * as standard input and can make reads or writes fail; wugview_in() adds a Context, and
 * wugview_at_terminal() a source that says it is a terminal. The view tests pass inputs through
 * the terminal, plain, ANSI art and page views, with dos() turning a table's line ends into CR LF
 * and pre_text() cutting the text out of a page. The WugviewRun tests that need files write them
 * first, in a temporary folder, and then name them on the command line.
 */
#include "wugview/wugview.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display/frame.h"
#include "draws.h"
#include "support.h"
#include "temp_dir.h"
#include "vornwug/vornwug.h"

namespace wug {
namespace {

using namespace std::string_literals;
using test::Outcome;
using test::StringSink;
using test::write_file;

// Ctrl-A codes and escapes are written in octal (\001, \033), which takes
// three digits at most, so a code letter cannot join the escape.
const std::string start = "\033[0;37;40m";  // light grey on black, as the BBS starts
// Closes coloured output, so that what the terminal shows next is not left in the last colour.
const std::string restore = "\033[0m";      // the terminal's own attributes
// Stands for a cleared screen where none is cleared: in plain text, with --no-clear, and in a page
// that had paused. It is as wide as the BBS's 80 columns.
const std::string dashes(80, '-');

// Runs one command line with input as its standard input. With the defaults nothing fails, since
// SIZE_MAX lies beyond the length of the input. A smaller fail_input_after lets that many bytes
// through and then fails the read: "ABCD" with 2 delivers AB and then an error. fail_output makes
// the writes to standard output fail.
Outcome wugview(std::vector<std::string_view> args, const std::string& input = "",
                std::size_t fail_input_after = SIZE_MAX, bool fail_output = false) {
    test::FailingSource in(input, fail_input_after);
    return test::run_in_process("wugview", std::move(args), [&](auto all, auto& out, auto& err) {
        // Set on the sink before the run starts, so that the very first write already meets the
        // failure.
        out.fail_writes = fail_output;
        return run_wugview(all, in, out, err);
    });
}

// One input and the exact bytes a view must write for it. A zero byte in an input has to be built
// with the s suffix or by appending '\0', because a plain literal converted to a string stops at
// its first zero.
struct ViewCase {
    std::string_view name;
    std::string input;
    std::string output;
};

// The path the BBS tells of for a file beside standard input's, the current
// folder, in the system's own spelling.
std::string beside(std::string_view name) {
    // For menu.asc this gives ./menu.asc, or the same with a backslash on Windows. The dot is
    // needed because the path is shown with its folder even when that is the current one.
    return std::string(".") + (test::on_windows ? "\\" : "/") + std::string(name);
}

// What the terminal view writes, whose line ends are CR LF, from a table
// that writes them as \n.
std::string dos(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Looks at the line feed alone, so a table must not write CR LF itself: its CR would be
        // doubled. A lone CR, which the view sends to go back to column 1, passes through
        // unchanged.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// No file is named in the options, so each input arrives on standard input. Standard error has to
// stay empty, so a case that is to bring a note or an error cannot go through this helper.
void expect_views(const std::vector<std::string_view>& options, const std::vector<ViewCase>& cases) {
    for (const ViewCase& c : cases) {
        const Outcome got = wugview(options, c.input);
        EXPECT_EQ(got.status, 0) << c.name;
        EXPECT_EQ(got.err, "") << c.name;
        EXPECT_EQ(got.out, c.output) << c.name;
    }
}

void expect_terminal(const std::vector<std::string_view>& options, std::vector<ViewCase> cases) {
    // The cases are taken by value because their expected text is rewritten here, before the
    // comparison.
    for (ViewCase& c : cases) c.output = dos(c.output);
    expect_views(options, cases);
}

// The text of the page's one <pre>, or a note that there is not exactly one.
std::string pre_text(const std::string& page) {
    // The line feed belongs to the opening mark: HTML drops a line end that comes straight after
    // the pre tag, so the text proper starts behind it.
    const std::string open = "<pre>\n";
    const std::size_t from = page.find(open);
    const std::size_t to = page.find("</pre>");
    // A second opening mark is looked for from one past the first, which would otherwise be found
    // again. The failure comes back as a string holding the whole page, so the caller's EXPECT_EQ
    // prints what was written. Text from the display file cannot be taken for a tag, since the
    // view writes its angle brackets as character references.
    if (from == std::string::npos || to == std::string::npos ||
        page.find(open, from + 1) != std::string::npos) {
        return "(not one <pre>) " + page;
    }
    // The opening mark is 6 characters long. With it at 0 and "Hi" and a line feed behind it, the
    // closing tag is found at 9, and 9 - 0 - 6 leaves the 3 characters wanted.
    return page.substr(from + open.size(), to - from - open.size());
}

// One row of the BBS's rules as each view shows it: the terminal's bytes,
// the plain text, and the text of the page's <pre>.
struct CodeRow {
    std::string_view name;
    std::string input;
    // Written with \n for its line ends and passed through dos() before it is compared; the plain
    // and page columns are compared as they stand.
    std::string terminal;
    std::string plain;
    std::string page;
};

// Built on the first call and kept for the rest of the run, so the reference returned stays valid.
// The first row shows how the columns relate: red, saved by +, then made high gives A as 91 and
// class f9 (red 1 plus 8); - brings plain red back, so B is 31 and f1; plain text keeps AB. Where
// a code moves the cursor the views differ: BS and C after AB is a one-column move to the
// terminal, but AC in the two views that work out the cells.
const std::vector<CodeRow>& code_rows() {
    static const std::vector<CodeRow> rows{
        {"+ saves the attributes and - brings them back", "\001r\001+\001hA\001-B",
         "\033[0;91;40mA\033[0;31;40mB" + restore + "\n", "AB\n",
         "<span class=\"f9\">A</span><span class=\"f1\">B</span>\n"},
        {"- with nothing saved keeps plain red", "\001rA\001-B", "\033[0;31;40mAB" + restore + "\n", "AB\n",
         "<span class=\"f1\">AB</span>\n"},
        {"- with nothing saved after high intensity is normal", "\001h\001rA\001-B",
         "\033[0;91;40mA" + start + "B" + restore + "\n", "AB\n", "<span class=\"f9\">A</span>B\n"},
        {"_ keeps high intensity", "\001h\001_A", "\033[0;97;40mA" + restore + "\n", "A\n",
         "<span class=\"f15\">A</span>\n"},
        {"_ after a background is normal", "\0014A\001_B", "\033[0;37;44mA" + start + "B" + restore + "\n",
         "AB\n", "<span class=\"b4\">A</span>B\n"},
        {"F is high intensity, f nothing", "\001fA\001FB", start + "A\033[0;97;40mB" + restore + "\n", "AB\n",
         "A<span class=\"f15\">B</span>\n"},
        {"U u V v: the user and mnemonic colours", "\0014\001UA\001uB\001VC\001vD",
         "\033[0;92;40mA\033[0;32;40mB\033[0;97;40mC\033[0;32;40mD" + restore + "\n", "ABCD\n",
         "<span class=\"f10\">A</span><span class=\"f2\">B</span><span class=\"f15\">C</span>"
         "<span class=\"f2\">D</span>\n"},
        {"X: the rainbow, ended by a colour on the colours of before it", "\001XABC\001rD",
         "\033[0;97;40mA\033[0;37;40mB\033[0;96;40mC\033[0;31;40mD" + restore + "\n", "ABCD\n",
         "<span class=\"f15\">A</span>B<span class=\"f14\">C</span><span class=\"f1\">D</span>\n"},
        {"? leaves one blank line", "A\001?B\n\n\001?C", start + "A\n\nB\n\nC" + restore + "\n",
         "A\n\nB\n\nC\n", "A\n\nB\n\nC\n"},
        {"\\ is nothing on 80 columns", "A\001\\B", start + "AB" + restore + "\n", "AB\n", "AB\n"},
        {"` before a control byte homes", "AB\001`\rC", start + "AB\rC" + restore + "\n", "CB\n", "CB\n"},
        {"` and ~ before a printable byte show it", "\001`x\001~y", start + "xy" + restore + "\n", "xy\n",
         "xy\n"},
        {"Z ends the text", "A\001ZB\nC", start + "A" + restore + "\n", "A\n", "A\n"},
        {"z and A show the Ctrl-Z and Ctrl-A glyphs", "\001z\001A\001a", start + "→☺☺" + restore + "\n",
         "→☺☺\n", "→☺☺\n"},
        {"T and D: the time and date as @TIME@ and @DATE@ show them, 8 columns wide", "\001T \001D",
         start + "12:00 am 01/01/70" + restore + "\n", "12:00 am 01/01/70\n", "12:00 am 01/01/70\n"},
        {"a pause shows its prompt and rubs it out; delays and sync show nothing",
         "A\001PB\001Q\001,\001;\001.\001SC",
         start + "A\033[0;91;40m[Hit a key] " +
             [] {
                 // The prompt "[Hit a key] " is 12 characters long. Each step goes back one
                 // column, writes a blank over the character and goes back again, so after 12
                 // steps the cursor stands right behind the A, where B follows. A prompt of
                 // another length needs another count here.
                 std::string rub;
                 for (int i = 0; i < 12; ++i) rub += "\b \b";
                 return rub;
             }() +
             "\033[0;37;40mBC" + restore + "\n",
         "ABC\n", "ABC\n"},
        {"display toggles: the sysop sees the text", "A\001!B\001\002C\001)D",
         start + "ABCD" + restore + "\n", "ABCD\n", "ABCD\n"},
        {"\" and a file that is not there is told of as the BBS tells its sysop", "A\001\"menu.asc\nB",
         start + "A\nFile not found.\n" + beside("menu.asc") + "\n\nB" + restore + "\n",
         "A\nFile not found.\n" + beside("menu.asc") + "\n\nB\n",
         "A\nFile not found.\n" + beside("menu.asc") + "\n\nB\n"},
        {"anything else vanishes, ESC and all", "A\001=\001O\001\033[31mB", start + "A[31mB" + restore + "\n",
         "A[31mB\n", "A[31mB\n"},
        {"a Ctrl-A as the very last byte shows", "A\001", start + "A☺" + restore + "\n", "A☺\n", "A☺\n"},
        {"control bytes show their glyphs", "\002\022\034\177", start + "☻↕∟⌂" + restore + "\n", "☻↕∟⌂\n",
         "☻↕∟⌂\n"},
        {"BS goes left", "AB\010C", start + "AB\033[1DC" + restore + "\n", "AC\n", "AC\n"},
        {"FF clears the screen", "A\014B", start + "A\033[2J\033[HB" + restore + "\n",
         "A\n" + dashes + "\nB\n", "B\n"},
        {"a raw Ctrl-Z ends the text", "A\032B", start + "A" + restore + "\n", "A\n", "A\n"},
    };
    return rows;
}

// Runs the same input through three views, so a change in how one code is handled has to hold in
// all of them at once. The page is compared after pre_text(), which lets its styles change without
// touching the rows.
TEST(WugviewViews, ShowEachRuleAlike) {
    for (const CodeRow& row : code_rows()) {
        const Outcome terminal = wugview({}, row.input);
        EXPECT_EQ(terminal.out, dos(row.terminal)) << row.name;
        EXPECT_EQ(wugview({"--plain"}, row.input).out, row.plain) << row.name;
        EXPECT_EQ(pre_text(wugview({"--html"}, row.input).out), row.page) << row.name;
    }
}

// A colour change is written whole: 0 to drop what was set, then foreground, background and, for
// blink, 5. High intensity uses the 90s, so high red is 0;91;40, while blink on blue is 0;37;44;5.
// A text with no line end of its own gets one after the attributes are restored; where it has one,
// the restore comes behind it. Empty input writes nothing, not even the colours.
TEST(WugviewTerminal, WritesTheCodesAsAnsi) {
    // Cursor amounts depend on the column reached. Byte \203 is 131, so Ctrl-A moves 131 - 127 = 4
    // right; \377 asks for 128, but after A at most 78 more columns can be crossed. A raw move
    // from the top to row 5, column 10 becomes four line ends and 9 right. A raw move up by 30
    // from the bottom row comes out as 23, the height of a 24-row screen less one. A TAB after one
    // character is seven spaces, as far as column 9.
    expect_terminal(
        {},
        {
            {"empty", "", ""},
            {"text without a newline gets one", "Hi", start + "Hi" + restore + "\n"},
            {"CR LF is a newline", "Hi\r\n", start + "Hi\n" + restore},
            {"the entry colour", "\001h\001bWUG\001n\r\n", "\033[0;94;40mWUG\n" + restore},
            {"colours keep high intensity until n", "\001h\001rA\001gB\001kC\001nD",
             "\033[0;91;40mA\033[0;92;40mB\033[0;90;40mC" + start + "D" + restore + "\n"},
            {"background, no bright background without iCE colour, blink", "\0014\001eX\001iY\0012Z",
             "\033[0;37;44mX\033[0;37;44;5mY\033[0;37;42;5mZ" + restore + "\n"},
            {"clear screen", "A\001lB", start + "A\033[2J\033[HB" + restore + "\n"},
            {"home and the erase codes", "AB\001'C\001j\001>\001<\001[",
             start + "AB\rC\033[J\033[K\r" + restore + "\n"},
            {"line feed keeps the column", "AB\001]C", start + "AB\n\033[2CC" + restore + "\n"},
            {"new line unless at column 1", "A\001/\001/B\n\001/C", start + "A\nB\nC" + restore + "\n"},
            {"cursor right by byte - 127", "A\001\203B", start + "A\033[4CB" + restore + "\n"},
            {"cursor right by no more than the screen", "A\001\377B", start + "A\033[78CB" + restore + "\n"},
            {"lone CR and TAB, sent as spaces", "AB\rC\tD", start + "AB\rC       D" + restore + "\n"},
            {"BEL rings nothing, other controls are glyphs", "A\007B\013C\177",
             start + "AB♂C⌂" + restore + "\n"},
            {"a zero byte ends the text", "A"s + '\0' + "B\n", start + "A" + restore + "\n"},
            {"Ctrl-Z ends the text", "A\032B\n", start + "A" + restore + "\n"},
            {"CP437 as UTF-8", "\333\260\311\315\273 Caf\202", start + "█░╔═╗ Café" + restore + "\n"},
            {"raw colours as the BBS shows them", "\033[1;30mX\033[0;44mY",
             "\033[0;90;40mX\033[0;37;44mY" + restore + "\n"},
            {"raw cursor sequences move the cursor, down by line ends", "\033[5;10HA\033[2AB\033[K",
             "\n\n\n\n\033[9C" + start + "A\033[2AB\033[K" + restore + "\n"},
            {"a raw clear homes the cursor", "A\033[2JB", start + "A\033[2J\033[HB" + restore + "\n"},
            {"raw counts and places kept within the screen",
             "\033[99999999999CA\033[100;200HB\033[30A\033[0;0f\033[007D",
             "\033[79C" + start + "A" + std::string(23, '\n') + "\033[79CB\033[23A\r" + restore + "\n"},
            {"no erasing of the scrollback", "A\033[3JB\033[1J\033[2K",
             start + "AB\033[1J\033[2K" + restore + "\n"},
            {"nothing else reaches the terminal",
             "A\033]0;title\007\033]52;c;eA==\007\033[6n\033[?1049h\033P+q\033\\\033c\033#8\033[21tB\007",
             start + "AB" + restore + "\n"},
            {"a Ctrl-A at the end of an 80-character chunk", std::string(79, 'x') + "\001hY",
             start + std::string(79, 'x') + "\033[0;97;40mY" + restore + "\n"},
            {"80 columns end a line", std::string(80, 'x') + "\001/Y",
             start + std::string(80, 'x') + "\nY" + restore + "\n"},
        });
}

// The final screen as DOS ANSI art: colours as SGR 0, 1, 5 and 30-47 only
// where they change, each row's cells and CR LF, no CR LF after a full row,
// the glyphs that cannot be bytes of such a file replaced.
TEST(WugviewAns, WritesTheFinalScreenAsDosArt) {
    // These outputs spell out CR LF and go through expect_views() directly, without dos(). High
    // red is 1;31 here, not 91 as on the terminal, and text in normal colours carries no escape
    // sequence at all. In the row of overwritten cells, x lands on A after the carriage return;
    // then home and byte \201 (129 - 127 = 2) put y on the third cell, over C, which leaves xBy.
    const std::vector<ViewCase> cases{
        {"empty", "", ""},
        {"plain text", "Hi\r\nthere", "Hi\r\nthere\r\n"},
        {"colours", "\001h\001rR\001nN\0014\001eB\001iI\001n",
         "\033[0;1;31;40mR\033[0;37;40mN\033[0;37;44mB\033[0;5;37;44mI\r\n\033[0m"},
        {"overwritten cells: the final screen", "ABC\001[x\001'\001\201y", "xBy\r\n"},
        {"cursor moves become blanks", "A\001\203B\r\n\r\nC", "A    B\r\n\r\nC\r\n"},
        {"a full row has no line end", std::string(80, 'x') + "y", std::string(80, 'x') + "y\r\n"},
        {"CP437 bytes as they are", "\333\260\002\177", "\333\260\002\177\r\n"},
        {"the Ctrl-A and Ctrl-Z glyphs cannot be bytes of it", "\001A\001z", "\002\020\r\n"},
        {"no cursor moves or erases", "ABC\001<\001<\001>D", "AD\r\n"},
        {"a clear leaves the new screen", "gone\001lA", "A\r\n"},
    };
    expect_views({"--ans"}, cases);
}

TEST(WugviewTerminal, MarksClearsInsteadWithNoClear) {
    // The mark starts at the left margin in the terminal's own attributes. After A it therefore
    // takes a line end and a restore before the dashes, and the colours are set again before B.
    // When the clear comes first there is nothing to end or restore, so the dashes open the
    // output.
    expect_terminal(
        {"--no-clear"},
        {
            {"inside a text", "A\001lB",
             start + "A\n" + restore + dashes + "\n" + start + "B" + restore + "\n"},
            {"first thing of a display file", "\001l\001nX", dashes + "\n" + start + "X" + restore + "\n"},
            {"a raw clear too", "\033[2JX", dashes + "\n" + start + "X" + restore + "\n"},
        });
}

TEST(WugviewPlain, LeavesTextOnly) {
    // Moves are carried out on the screen's cells and none is sent on. In "A\rB\tC" the B replaces
    // A and C lands on column 9, after seven blanks. After AB, home and the erase codes leave an
    // empty row, so the C that follows stands alone.
    expect_views(
        {"--plain"},
        {
            {"the entry colour", "\001h\001bWUG\001n\r\n", "WUG\n"},
            {"a newline at the end", "A", "A\n"},
            {"a clear is marked", "\001lA", dashes + "\nA\n"},
            {"line feed: the next row, the same column", "AB\001]C", "AB\n  C\n"},
            {"new line unless at column 1", "A\001/\001/B", "A\nB\n"},
            {"cursor right makes room", "A\001\203B", "A    B\n"},
            {"cursor codes act on the screen's cells", "AB\001'\001>\001<\001jC", "C\n"},
            {"no escape sequences, cursor moves made", "A\033[31mB\033[5CC\033]0;t\007D", "AB     CD\n"},
            {"CP437 as UTF-8", "\333\334\337", "█▄▀\n"},
            {"lone CR and TAB", "A\rB\tC", "B       C\n"},
        });
}

TEST(WugviewHtml, PlacesEveryCellWhereTheBbsPutsIt) {
    // The lines L0 to L29, and what must be shown of them once an X has been written at the home
    // position.
    std::string thirty_lines;
    std::string thirty_shown;
    for (int i = 0; i < 30; ++i) {
        const std::string number = std::to_string(i);
        thirty_lines.append("L").append(number).append("\n");
        thirty_shown.append(i == 7 ? "X" : "L").append(number).append("\n");
    }
    // The expected text is the pre's content alone. For "clear to end of line", the return goes to
    // column 1, byte \202 (130 - 127) moves 3 right, and the erase starts at the fourth cell,
    // leaving ABC. Text that fills 80 columns exactly already ends its line, so a newline or
    // Ctrl-A / behind it must not add a blank one.
    const std::vector<ViewCase> cases{
        {"plain text", "Hi", "Hi\n"},
        {"empty", "", ""},
        {"blank lines stay", "\nA\n\n", "\nA\n\n"},
        {"the entry colour", "\001h\001bWUG\001n\n", "<span class=\"f12\">WUG</span>\n"},
        {"every attribute a caller without bright backgrounds sees", "\0014\001e\001i\001kX",
         "<span class=\"f0 b4 blink\">X</span>\n"},
        {"every character escaped", "<script>alert(1)</script>&amp;\"'",
         "&lt;script&gt;alert(1)&lt;/script&gt;&amp;amp;&quot;&#39;\n"},
        {"CP437 as UTF-8", "\311\315\273", "╔═╗\n"},
        {"lone CR overwrites", "ABC\rX", "XBC\n"},
        {"home overwrites", "ABC\001'X", "XBC\n"},
        {"clear to end of line", "ABCDE\001[\001\202\001>", "ABC\n"},
        {"clear to end of screen", "AB\nCD\nEF\001'\001]\001\200\001j", "AB\nC\n"},
        {"cursor right leaves blanks", "A\001\202B", "A   B\n"},
        {"cursor left", "AB\001<X", "AX\n"},
        {"line feed keeps the column", "AB\001]C", "AB\n  C\n"},
        {"TAB", "A\tB", "A       B\n"},
        {"clear screen: the screen the BBS paused on, then the mark", "A\nB\001lC",
         "A\nB\n" + std::string(80, '-') + "\nC\n"},
        {"clear screen without a pause", "AB\001lC", "C\n"},
        {"raw colours apply", "\033[1;31mR\033[0mN", "<span class=\"f9\">R</span>N\n"},
        {"raw cursor moves place the text", "A\033[10CB\033[HC", "C          B\n"},
        {"text wraps after 80 columns", std::string(81, 'x'), std::string(80, 'x') + "\nx\n"},
        {"a newline after 80 columns is the same line end", std::string(80, 'x') + "\nY",
         std::string(80, 'x') + "\nY\n"},
        {"no new line after 80 columns", std::string(80, 'x') + "\001/Y", std::string(80, 'x') + "\nY\n"},
        {"home is the top of the screen, not of the file", thirty_lines + "\001'X", thirty_shown},
    };
    // The output is a whole page, which expect_views() would compare in full, so the loop is
    // written out here with pre_text() around the output.
    for (const ViewCase& c : cases) {
        const Outcome got = wugview({"--html"}, c.input);
        EXPECT_EQ(got.status, 0) << c.name;
        EXPECT_EQ(pre_text(got.out), c.output) << c.name;
    }
    // Without the option, a clear soon after the start, with no pause before it, drops what was on
    // the screen, as the table's "AB\001lC" row shows. With --no-clear the A has to stay, followed
    // by the mark.
    EXPECT_EQ(pre_text(wugview({"--html", "--no-clear"}, "A\001lB").out), "A\n" + dashes + "\nB\n");
}

TEST(WugviewHtml, ShowsEveryGlyphAsPlainTextDoesWithHtmlsCharactersAsReferences) {
    std::string input;
    // Each byte gets a line of its own, so a glyph that goes wrong shows up as one differing line
    // and cannot shift its neighbours. Control bytes and 0x7F are left out here; rows in
    // code_rows() show glyphs for several of them, 0x7F included.
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte != 0x7F) input.append(1, static_cast<char>(byte)).append("\n");
    }
    std::string expected;
    // The plain view's output is the reference, so this compares two views with each other; the
    // CP437 rows elsewhere pin the glyphs themselves. Going byte by byte works on UTF-8, because
    // the bytes of a multi-byte character are all 0x80 or above and match none of the five cases.
    for (const char c : wugview({"--plain"}, input).out) {
        switch (c) {
            case '<':
                expected += "&lt;";
                break;
            case '>':
                expected += "&gt;";
                break;
            case '&':
                expected += "&amp;";
                break;
            case '"':
                expected += "&quot;";
                break;
            case '\'':
                expected += "&#39;";
                break;
            default:
                expected += c;
        }
    }
    EXPECT_EQ(pre_text(wugview({"--html"}, input).out), expected);
}

// A caller without bright backgrounds sees blink, one with them (iCE
// colour) the bright backgrounds and no blink.
TEST(WugviewHtml, GivesEveryLookItsClasses) {
    // A letter's place is its colour number, from k for 0 to w for 7, so letters[foreground % 8]
    // picks the code for the low three bits; the h code adds the 8.
    const std::string letters = "krgybmcw";
    // Each pass builds one input of 16 x 16 x 2 = 512 lines, one for each mix of foreground,
    // background and blink, and runs it once.
    for (const bool ice : {false, true}) {
        std::string input;
        std::string expected;
        for (unsigned foreground = 0; foreground < 16; ++foreground) {
            for (unsigned background = 0; background < 16; ++background) {
                for (const bool blink : {false, true}) {
                    // Back to normal first, because high intensity, blink and a bright background
                    // would otherwise carry over from the line before. Without it the expected
                    // classes, worked out for each line by itself, would not match.
                    input += "\001n";
                    if (foreground >= 8) input += "\001h";
                    input.append("\001").append(1, letters[foreground % 8]);
                    if (background >= 8) input += "\001e";
                    // The digits 0 to 7 choose the background in the same colour order as the
                    // letters; the e code before it adds the 8.
                    input.append("\001").append(1, static_cast<char>('0' + background % 8));
                    if (blink) input += "\001i";
                    input += "X\n";
                    // Without iCE colour a bright background falls back to its dark one: 12 is
                    // shown as 4, and 8 as 0, which then needs no class.
                    const unsigned shown = ice ? background : background % 8;
                    std::string classes;
                    // Light grey on black is the page's own look, so foreground 7 and background 0
                    // add no class. For foreground 9, background 12 and blink the result is "f9 b4
                    // blink" without iCE colour and "f9 b12" with it.
                    if (foreground != 7) classes += " f" + std::to_string(foreground);
                    if (shown != 0) classes += " b" + std::to_string(shown);
                    if (blink && !ice) classes += " blink";
                    // Each class was added with a space before it, and substr(1) drops the first
                    // of these. A line with no classes must have no span around it at all.
                    expected +=
                        classes.empty() ? "X\n" : "<span class=\"" + classes.substr(1) + "\">X</span>\n";
                }
            }
        }
        std::vector<std::string_view> args{"--html"};
        if (ice) args.emplace_back("--ice");
        EXPECT_EQ(pre_text(wugview(args, input).out), expected) << (ice ? "iCE colour" : "no iCE colour");
    }
}

TEST(WugviewHtml, WritesOneStandalonePage) {
    // Standard input is named twice to get two files on one page without writing any to disk.
    const Outcome got = wugview({"--html", "-", "-"}, "A");
    EXPECT_EQ(got.status, 0);
    // With 0 as its second argument, rfind() can match at the very start and nowhere else, so this
    // checks that the page begins with these lines. The same form is used below for messages whose
    // end is not compared.
    EXPECT_EQ(got.out.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n", 0),
              0U);
    // These look for single rules anywhere in the page, so their order and the styles around them
    // may change. The classes f9 and b3 are the ones GivesEveryLookItsClasses expects in the
    // spans, so the names have to agree.
    EXPECT_NE(got.out.find("background: #000000"), std::string::npos);
    EXPECT_NE(got.out.find("font-family: monospace"), std::string::npos);
    EXPECT_NE(got.out.find("width: 80ch"), std::string::npos);
    EXPECT_NE(got.out.find(".f9 { color: #FF5555; }"), std::string::npos);
    EXPECT_NE(got.out.find(".b3 { background-color: #AA5500; }"), std::string::npos);
    // One <pre> for each file: the second read of standard input finds it empty.
    EXPECT_NE(got.out.find("<body>\n<pre>\nA\n</pre>\n<pre>\n</pre>\n</body>\n</html>\n"), std::string::npos);
}

// Lets the tests use bare names such as d.dat both in write_file() and on the command line: each
// is taken from the same temporary folder.
class WugviewRun : public test::InTempDir {};

TEST_F(WugviewRun, ShowsEveryWugOfADatafile) {
    struct EntryCase {
        std::string_view name;
        std::string_view type;
        std::string data;
        std::string shown;
    };
    // Longer than one 80-character read of a line, so it has to come out as two WUGs, of 80 and 20
    // characters.
    const std::string long_line(100, 'z');
    // Type 2 takes the text between separators, and what stands before the first one is not shown;
    // type 1 takes each line after the count line. The number in a heading is what was found: a
    // count line of 9 over a single WUG still gives "WUG 1 of 1". Blank lines at the end are
    // dropped, while one between two WUGs is a WUG. In the last case the clear at the end of the
    // WUG is marked, and the line end after it leaves an empty line.
    const std::vector<EntryCase> cases{
        {"multi-line", "2", "3\r\n;\r\nA\r\n;\r\nB1\r\nB2\r\n;\r\nC\r\n;\r\n",
         "d.dat: WUG 1 of 3\nA\nd.dat: WUG 2 of 3\nB1\nB2\nd.dat: WUG 3 of 3\nC\n"},
        {"no closing separator", "2", "2\n;\nA\n;\nB\n", "d.dat: WUG 1 of 2\nA\nd.dat: WUG 2 of 2\nB\n"},
        {"an empty WUG between two", "2", "3\n;\nA\n;\n;\nC\n;\n",
         "d.dat: WUG 1 of 3\nA\nd.dat: WUG 2 of 3\nd.dat: WUG 3 of 3\nC\n"},
        {"text outside any WUG", "2", "2 WUGs\nintro\n;\nA\n;\nB\n;\n",
         "d.dat: WUG 1 of 2\nA\nd.dat: WUG 2 of 2\nB\n"},
        {"the count in the file is not the number shown", "2", "9\n;\nA\n;\n", "d.dat: WUG 1 of 1\nA\n"},
        {"no WUGs", "2", "0\n", "d.dat: no WUGs\n"},
        {"empty file", "1", "", "d.dat: no WUGs\n"},
        {"single-line", "1", "2\nfirst\nsecond\n", "d.dat: WUG 1 of 2\nfirst\nd.dat: WUG 2 of 2\nsecond\n"},
        {"a long line is two WUGs", "1", "2\n" + long_line + "\n",
         "d.dat: WUG 1 of 2\n" + long_line.substr(0, 80) + "\nd.dat: WUG 2 of 2\n" + long_line.substr(80) +
             "\n"},
        {"Ctrl-Z ends the datafile", "1", "2\nfirst\n\032second\n", "d.dat: WUG 1 of 1\nfirst\n"},
        {"blank lines left at the end are no WUGs", "1", "2\nfirst\nsecond\n\n  \n",
         "d.dat: WUG 1 of 2\nfirst\nd.dat: WUG 2 of 2\nsecond\n"},
        {"blank lines after the closing separator neither", "2", "1\n;\nA\n;\n\n", "d.dat: WUG 1 of 1\nA\n"},
        {"a blank line between two is one", "1", "3\na\n\nc\n",
         "d.dat: WUG 1 of 3\na\nd.dat: WUG 2 of 3\n\nd.dat: WUG 3 of 3\nc\n"},
        {"codes in a WUG", "1", "1\n\001rred\001n plain\001l\n",
         "d.dat: WUG 1 of 1\nred plain\n" + dashes + "\n\n"},
    };
    for (const EntryCase& c : cases) {
        // The same name is written again for each case, which is why each heading expected above
        // begins with d.dat.
        write_file("d.dat", c.data);
        const Outcome got = wugview({"--plain", "--entries", c.type, "d.dat"});
        EXPECT_EQ(got.status, 0) << c.name;
        EXPECT_EQ(got.err, "") << c.name;
        EXPECT_EQ(got.out, c.shown) << c.name;
    }
}

// --wug N shows the display file vornwug writes when it draws WUG N, from
// the header and footer beside the datafile; a WUG vornwug cannot draw, or
// a datafile whose header and footer are not known, is an error.
TEST_F(WugviewRun, ShowsTheDisplayOfOneWugAsVornwugWritesIt) {
    // Three WUGs, the last of them empty: it lies between the final two separators.
    const std::string data = "3\r\n;\r\nOne.\r\n;\r\n\001rTwo\r\nlines.\r\n;\r\n;\r\n";
    write_file("wug5.dat", data);
    write_file("header5.wug", "\001h\001cThe header\r\n\032not shown");
    write_file("footer5.wug", "\001gThe footer\r\n");
    for (int wug = 1; wug <= 3; ++wug) {
        const std::string number = std::to_string(wug);
        // The 2 is the type and the 5 the number of the set, which leads vornwug to wug5.dat,
        // header5.wug and footer5.wug.
        const std::vector<std::string_view> args = {"vornwug", "news.msg", "2", "5"};
        StringSink console;
        // The clock decides which WUG is drawn, so it is set up to give number wug of 3. This is
        // an ASSERT because the comparisons below need the news.msg this run writes; an old one
        // would belong to another WUG.
        ASSERT_EQ(run_vornwug(args, test::clock_for(wug, 3), console), 0) << console.data;
        for (const std::string_view mode : {"--plain", "--html", "--ans"}) {
            const Outcome made = wugview({mode, "-e", "2", "--wug", number, "wug5.dat"});
            EXPECT_EQ(made.status, 0) << made.err;
            EXPECT_EQ(made.err, "");
            // The expected text comes from wugview too, showing the file vornwug has just written.
            // That ties --wug to vornwug's real output, so a change to the banner or the credit
            // line needs no change here.
            EXPECT_EQ(made.out, wugview({mode, "news.msg"}).out) << mode << " WUG " << wug;
        }
    }
    // Beside the datafile, wherever it is named from.
    std::filesystem::create_directory("sub");
    // The datafile is the same but its header is not. If the header were looked up in the current
    // folder, "The header" would come out in place of "Another header".
    write_file("sub/wug5.dat", data);
    write_file("sub/header5.wug", "Another header\r\n");
    write_file("sub/footer5.wug", "");
    EXPECT_NE(wugview({"--plain", "-e", "2", "--wug", "1", "sub/wug5.dat"}).out.find("Another header\nOne."),
              std::string::npos);

    struct Refused {
        std::vector<std::string_view> args;
        int status;
        std::string err;
    };
    // One message serves both a file not named wugN.dat and standard input, since neither says
    // which header and footer to use.
    const std::string unknown =
        "--wug shows the display of a datafile named wugN.dat, beside its headerN.wug and footerN.wug, as "
        "vornwug reads them\n";
    write_file("quotes.dat", data);
    // The count line says -2 although there are three WUGs, and no footer6.wug is written. WUG 2
    // gets as far as the missing footer, while WUG 3 is refused for the count, so the count is
    // looked at before the footer is asked for.
    write_file("wug6.dat", "-2\r\n;\r\nA\r\n;\r\nB\r\n;\r\nC\r\n;\r\n");
    write_file("header6.wug", "");
    const Refused cases[] = {
        {{"-e", "2", "--wug", "4", "wug5.dat"},
         1,
         "wugview: wug5.dat: WUG 4 is never drawn: the count line says 3\n"},
        {{"-e", "2", "--wug", "3", "wug6.dat"},
         1,
         "wugview: wug6.dat: WUG 3 is never drawn: the count line says -2\n"},
        {{"-e", "2", "--wug", "2", "wug6.dat"}, 1, "wugview: footer6.wug: No such file or directory\n"},
        {{"-e", "2", "--wug", "1", "quotes.dat"}, 1, "wugview: quotes.dat: " + unknown},
        {{"-e", "2", "--wug", "1", "-"}, 1, "wugview: standard input: " + unknown},
        {{"--wug", "1", "wug5.dat"},
         2,
         "wugview: --wug requires --entries\nTry 'wugview --help' for more information.\n"},
        {{"-e", "2", "--wug", "0", "wug5.dat"},
         2,
         "wugview: --wug: N is a WUG's number, from 1 to 32768, not 0\nTry 'wugview --help' for more "
         "information.\n"},
    };
    // Trouble with a file ends in status 1, a wrong command line in status 2 with the hint to
    // --help. The data is also given as standard input, so that the "-" case is refused for its
    // missing name and not for being empty.
    for (const Refused& c : cases) {
        const Outcome got = wugview(c.args, data);
        EXPECT_EQ(got.status, c.status) << c.args.back() << ": " << got.err;
        EXPECT_EQ(got.err, c.err);
        // "One." is the first WUG's text; a refused run must not have shown it before it gave up.
        EXPECT_EQ(got.out.find("One."), std::string::npos);
    }
}

// Ctrl-A " shows the file named in place: from normal attributes, ended by
// its own Ctrl-A Z, with the attributes around it back after it, and no
// further file shown from it.
TEST_F(WugviewRun, ShowsTheFileACodeNamesInPlace) {
    std::filesystem::create_directories("sub");
    std::filesystem::create_directories("text");
    // The code before "deeper" would name a further file; since none is shown from here, the word
    // itself appears as text. Ctrl-A Z ends this file alone: Q is never shown, but the file around
    // it goes on with B.
    write_file("sub/part.asc", "\001hP\001\"deeper\001ZQ");
    write_file("sub/main.msg", "\001rA\001\"part.asc\nB");
    write_file("text/part.asc", "T");
    // The BBS ends the last line of a file it shows by Ctrl-A ".
    EXPECT_EQ(wugview({"--plain", "sub/main.msg"}).out, "APdeeper\n\nB\n");
    // P is 97, high white, and not 91, because the red around it does not reach into the file
    // shown. B is 31 again: the red is back, and the high intensity set inside has not leaked out.
    EXPECT_EQ(wugview({"sub/main.msg"}).out,
              dos("\033[0;31;40mA\033[0;97;40mPdeeper\n\n\033[0;31;40mB" + restore + "\n"));
    // With --text-dir the part.asc in that folder is shown, although another lies beside main.msg.
    // In the next check the folder does not exist, and nothing falls back to the one beside the
    // file either.
    EXPECT_EQ(wugview({"--plain", "--text-dir", "text", "sub/main.msg"}).out, "AT\n\nB\n");
    EXPECT_EQ(wugview({"--plain", "--text-dir", "none", "sub/main.msg"}).out,
              std::string("A\nFile not found.\nnone") + (test::on_windows ? "\\" : "/") + "part.asc\n\nB\n");
    // The first name ends at the next Ctrl-A, the second at the end of the line. The one line end
    // in the output is the display file's own.
    write_file("dir.msg", "\001\"..\001\"sub\n");
    // The BBS shows nothing at all for a folder, not even a line end.
    const Outcome folders = wugview({"--plain", "dir.msg"});
    EXPECT_EQ(folders.out, "\n") << "a folder is no file to show";
    EXPECT_EQ(folders.err,
              "wugview: ..: not shown in place: not a regular file\n"
              "wugview: sub: not shown in place: not a regular file\n");
}

// A run given the process's context: the files standard input and output
// are, and the limit of what files shown in place may add.
Outcome wugview_in(const wugview::Context& context, std::vector<std::string_view> args,
                   const std::string& input = "") {
    test::FailingSource in(input, SIZE_MAX);
    return test::run_in_process("wugview", std::move(args), [&](auto all, auto& out, auto& err) {
        return run_wugview(all, context, in, out, err);
    });
}

// What files shown in place add is held to the limit, marked where it is
// reached, and nothing more is shown in place after it; a file named again
// (shown from what was kept of it the first time) shows as the first time.
TEST_F(WugviewRun, HoldsFilesShownInPlaceToALimit) {
    // 11 bytes: two codes of 2 bytes each, five digits, CR and LF.
    write_file("part.msg", "\001h12345\001n\r\n");
    // Names the same file four times, by @INCLUDE twice, by Ctrl-A " and by @TYPE, with marks
    // between them to show what each one added.
    write_file("twice.msg", "@INCLUDE:part.msg@[\001\"part.msg\n]@TYPE:part.msg@.@INCLUDE:part.msg@");
    wugview::Context context;
    const Outcome whole = wugview_in(context, {"--plain", "twice.msg"});
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");
    EXPECT_EQ(whole.out, "12345\n[12345\n\n]\n12345\n.12345\n");
    EXPECT_EQ(wugview_in(context, {"twice.msg"}).out,
              dos("\033[0;97;40m12345\n\033[0;37;40m[\033[0;97;40m12345\n\n\033[0;37;40m]\n\033[0;97;40m12345"
                  "\n\033[0;37;40m.\033[0;97;40m12345\n" +
                  restore));
    // 11 bytes a file: the second is cut after 9, no file after it shown.
    context.in_place_limit = 20;
    // The first showing uses 11 of the 20 bytes, which leaves 9: both codes and the digits, but
    // not the CR LF. A repeat counts in full although the file was kept from the first time. The
    // third and fourth add nothing, hence "]." at the end. Reaching the limit brings a note, but
    // the status stays 0.
    const Outcome cut = wugview_in(context, {"--plain", "twice.msg"});
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(
        cut.out,
        "12345\n[12345\n\n[wugview: files shown in place pass 20 bytes; the rest is not shown]\n\n].\n");
    EXPECT_EQ(
        cut.err,
        "wugview: part.msg: not shown in full: the files shown in place come to more than 20 bytes; later "
        "ones are not shown either\n");
}

// A display file that is standard output (wugview f.msg >>f.msg) would be
// read as it grows, without end: it is refused, as a file shown in place
// that is standard output shows nothing.
TEST_F(WugviewRun, ReadsNoFileThatIsStandardOutput) {
    write_file("f.msg", "A@INCLUDE:out.msg@B");
    write_file("out.msg", "OUT");
    wugview::Context context;
    // The run itself writes to memory; giving the context this file's identity makes wugview take
    // out.msg for its standard output.
    context.output = wugview::ReadFile::open("out.msg", false).identity();
    // Without an identity out.msg would be an ordinary file, and the checks below would have
    // nothing to test.
    ASSERT_TRUE(context.output.has_value());
    const Outcome included = wugview_in(context, {"--plain", "f.msg"});
    // Left out inside another file, it costs a note and the status stays 0. Named on the command
    // line, as below, it is a file that could not be shown, so the status is 1, and f.msg is shown
    // all the same.
    EXPECT_EQ(included.status, 0);
    EXPECT_EQ(included.out, "AB\n");
    EXPECT_EQ(included.err,
              "wugview: out.msg: not shown in place: it is standard output, which wugview is writing\n");
    const Outcome shown = wugview_in(context, {"--plain", "out.msg", "f.msg"});
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out, "AB\n");
    EXPECT_EQ(shown.err,
              "wugview: out.msg: is standard output itself; not shown\n"
              "wugview: out.msg: not shown in place: it is standard output, which wugview is writing\n");
    // Both now have the same identity, so "-" has to be refused as well, although the X waiting
    // there could be read.
    context.input = context.output;
    EXPECT_EQ(wugview_in(context, {"--plain", "-"}, "X").status, 1) << "standard input that is the output";
}

// Nothing after a zero byte is shown, so nothing after it is read: a read
// that would fail there is never made.
TEST_F(WugviewRun, ReadsNoFurtherThanAZeroByteThatEndsTheText) {
    // Past the reader's first block.
    const std::string text = "A\r\n\0"s + std::string(std::size_t{1} << 20U, 'z');
    // The s suffix keeps the zero byte in the text, which is 4 + 1048576 bytes long. The read
    // would fail 10 bytes before the end, so a reader that went on to the end would meet the
    // failure and give status 1.
    const Outcome ended = wugview({"--plain"}, text, text.size() - 10);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.out, "A\n");
    // Before it, the failed read is told.
    EXPECT_EQ(wugview({"--plain"}, "A\r\n" + std::string(100000, 'z'), 90000).status, 1);
}

TEST_F(WugviewRun, ShowsWugsInTheEntryColour) {
    // The second WUG sets red without touching the intensity. The entry colour is high blue, 94,
    // so red comes out as 91 and not 31. The headings stand outside the colours, as each WUG ends
    // with a restore.
    write_file("d.dat", "2\n;\nX\n;\n\001rY\n;\n");
    const Outcome got = wugview({"-e", "2", "d.dat"});
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, dos("d.dat: WUG 1 of 2\n\033[0;94;40mX\n" + restore +
                           "d.dat: WUG 2 of 2\n\033[0;91;40mY\n" + restore));
}

TEST_F(WugviewRun, ReadsDatafilesFromStandardInput) {
    // Uses the joined form of the option and its short flag, and shows the name the headings give
    // to standard input.
    const Outcome got = wugview({"--entries=1", "-p"}, "2\nfirst\nsecond\n");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "standard input: WUG 1 of 2\nfirst\nstandard input: WUG 2 of 2\nsecond\n");
}

TEST_F(WugviewRun, ShowsFilesInTurn) {
    // Both files begin with a clear, so each brings a line of dashes, while the piped text between
    // them brings none. B has no line end and still gets one.
    write_file("a.msg", "\001lA\r\n");
    write_file("b.msg", "\001lB");
    const Outcome got = wugview({"-pn", "a.msg", "-", "b.msg"}, "from a pipe\n");
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, dashes + "\nA\nfrom a pipe\n" + dashes + "\nB\n");
}

TEST_F(WugviewRun, ReportsFilesThatCannotBeReadAndShowsTheOthers) {
    write_file("a.msg", "A");
    std::filesystem::create_directory("folder");
    // The escape byte in the third name must come out as "?" in the message, so that a name cannot
    // send a sequence to the terminal.
    const Outcome got = wugview({"--plain", "missing.msg", "a.msg", "bad\033name", "folder"});
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "A\n");
    // Windows refuses a control character in a name, and opens no folder: a
    // folder is said to be one everywhere.
#ifdef _WIN32
    const std::string bad_name = "wugview: bad?name: Invalid argument\n";
#else
    const std::string bad_name = "wugview: bad?name: No such file or directory\n";
#endif
    const std::string folder = "wugview: folder: Is a directory\n";
    EXPECT_EQ(got.err, "wugview: missing.msg: No such file or directory\n" + bad_name + folder);

    // The note on a.msg goes to standard error as the messages do, but it is the missing file that
    // makes the status 1; SaysWhenAFileLooksMadeForTheOtherWay has such notes with status 0.
    const Outcome entries = wugview({"--plain", "-e", "2", "missing.dat", "a.msg"});
    EXPECT_EQ(entries.status, 1);
    EXPECT_EQ(entries.err,
              "wugview: missing.dat: No such file or directory\n"
              "wugview: a.msg: looks like a display file, not a datafile; wugview without -e shows it\n");
    EXPECT_EQ(entries.out, "a.msg: no WUGs\n");
}

// A file shown the one way that looks made for the other: shown all the
// same, and a line on standard error says so.
TEST_F(WugviewRun, SaysWhenAFileLooksMadeForTheOtherWay) {
    const std::string datafile_note =
        ": looks like a datafile; wugview -e 2 shows its WUGs (-e 1 for a single-line one)\n";
    const std::string display_note =
        ": looks like a display file, not a datafile; wugview without -e shows it\n";
    // Taken from the program's own constant, so the cases follow when the banner changes.
    const std::string banner(display::frame::banner);
    struct NoteCase {
        std::string_view what;
        std::vector<std::string_view> args;
        std::string data;  // of the file named last, or standard input for "-"
        std::string out;
        std::string err;
    };
    // Shown as it is, a name ending in .dat, in either case, brings the note. Read as WUGs, the
    // note depends on name and content together: the banner at the very start brings it whatever
    // the name, and other names bring it when the count line or the WUGs are lacking. A .dat name
    // without a count line brings none, and neither does a banner that comes after another line.
    const std::vector<NoteCase> cases{
        {"a datafile shown as it is",
         {"wug1.dat"},
         "1\n;\nA\n;\n",
         "1\n;\nA\n;\n",
         "wugview: wug1.dat" + datafile_note},
        {"in any case", {"WUG1.DAT"}, "1\nA\n", "1\nA\n", "wugview: WUG1.DAT" + datafile_note},
        {"a display file", {"news.msg"}, "1\nA\n", "1\nA\n", ""},
        {"standard input has no name", {"-"}, "1\nA\n", "1\nA\n", ""},
        {"a display file as WUGs",
         {"-e", "2", "news.msg"},
         banner + "\001h\001bA\n",
         "news.msg: no WUGs\n",
         "wugview: news.msg" + display_note},
        {"standard input as WUGs",
         {"-e", "2", "-"},
         "A\n",
         "standard input: no WUGs\n",
         "wugview: standard input" + display_note},
        {"no count line, WUGs all the same",
         {"-e", "1", "news.msg"},
         "A\nB\n",
         "news.msg: WUG 1 of 1\nB\n",
         "wugview: news.msg" + display_note},
        {"a count, but no WUGs",
         {"-e", "2", "list.txt"},
         "3\nA\nB\n",
         "list.txt: no WUGs\n",
         "wugview: list.txt" + display_note},
        {"a count and WUGs, whatever the name",
         {"-e", "1", "list.txt"},
         "1\nA\n",
         "list.txt: WUG 1 of 1\nA\n",
         ""},
        {"a datafile of no WUGs", {"-e", "2", "wug1.dat"}, "0\n", "wug1.dat: no WUGs\n", ""},
        {"a datafile without a count line", {"-e", "2", "wug1.dat"}, ";\nA\n;\n", "wug1.dat: no WUGs\n", ""},
        {"the banner, whatever the name",
         {"-e", "1", "news.dat"},
         banner + "A\n",
         "news.dat: WUG 1 of 2\n\nnews.dat: WUG 2 of 2\nA\n",
         "wugview: news.dat" + display_note},
        {"the banner's first word later on",
         {"-e", "1", "news.dat"},
         "\n" + banner + "A\n",
         "news.dat: WUG 1 of 2\n\nnews.dat: WUG 2 of 2\nA\n",
         ""},
    };
    for (const NoteCase& c : cases) {
        std::vector<std::string_view> args = {"--plain"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The last argument is the file the case is about: it is written under that name, or given
        // as standard input when it is "-".
        if (c.args.back() != "-") write_file(std::string(c.args.back()), c.data);
        const Outcome got = wugview(args, c.args.back() == "-" ? c.data : "");
        EXPECT_EQ(got.status, 0) << c.what;
        EXPECT_EQ(got.out, c.out) << c.what;
        EXPECT_EQ(got.err, c.err) << c.what;
    }
}

// A source that is a terminal, someone typing.
class TerminalSource final : public ByteSource {
  public:
    explicit TerminalSource(std::string_view typed) : typed_(typed) {}
    ReadResult read(std::span<char> into) override { return typed_.read(into); }
    // This answer alone sets the source apart from the one it wraps, and it is what brings the
    // line about reading standard input.
    [[nodiscard]] bool is_terminal() const override { return true; }

  private:
    // Handed out once: after a first "-" has read it to the end, a second finds nothing left.
    MemorySource typed_;
};

// Standard output and standard error in one, as a terminal shows them.
Outcome wugview_at_terminal(std::vector<std::string_view> args, std::string_view typed) {
    // run_wugview() takes the program's name as its first argument. It is put in by hand here
    // because the run does not go through run_in_process().
    args.insert(args.begin(), "wugview");
    TerminalSource in(typed);
    // One sink for both streams keeps the order in which they were written, which two separate
    // strings would lose. The Outcome therefore has it all in out, and its err is empty.
    StringSink both;
    const int status = run_wugview(args, in, both, both);
    return {status, both.data, ""};
}

TEST_F(WugviewRun, SaysItReadsATerminalBeforeWaitingForIt) {
#ifdef _WIN32
    const std::string reading = "wugview: reading standard input; end it with Ctrl-Z then Enter\n";
#else
    const std::string reading =
        "wugview: reading standard input; end it with Ctrl-D at the start of a line\n";
#endif
    write_file("a.msg", "from a file");
    struct TerminalCase {
        std::vector<std::string_view> args;
        std::string shown;
    };
    // The line must come before the text it waits for, and only when standard input is read, so
    // "-p a.msg" has none. With "-" given twice it comes twice, and the second time no text
    // follows.
    const std::vector<TerminalCase> cases{
        {{"-p"}, reading + "1\ntyped\n"},
        {{"-p", "-"}, reading + "1\ntyped\n"},
        {{"-p", "a.msg"}, "from a file\n"},
        {{"-p", "a.msg", "-", "-"}, "from a file\n" + reading + "1\ntyped\n" + reading},
        {{}, reading + dos(start + "1\ntyped\n" + restore)},
        {{"-p", "-e", "1"}, reading + "standard input: WUG 1 of 1\ntyped\n"},
    };
    for (const TerminalCase& c : cases) {
        const Outcome got = wugview_at_terminal(c.args, "1\ntyped\n");
        EXPECT_EQ(got.status, 0);
        EXPECT_EQ(got.out, c.shown) << ::testing::PrintToString(c.args);
    }
    // A note on a file comes after the file, as it does with standard input.
    write_file("d.dat", "x");
    EXPECT_EQ(wugview_at_terminal({"-p", "d.dat", "a.msg"}, "").out,
              "x\nwugview: d.dat: looks like a datafile; wugview -e 2 shows its WUGs (-e 1 for a single-line "
              "one)\nfrom a file\n");
}

// The failure comes after AB. A display file is shown as far as it was read, with its line end
// added, and the status still says that the run failed.
TEST_F(WugviewRun, ReportsAFailedRead) {
    const Outcome got = wugview({"--plain"}, "ABCD", 2);
    EXPECT_EQ(got.status, 1);
    EXPECT_EQ(got.out, "AB\n") << "what was read is shown";
    EXPECT_EQ(got.err.rfind("wugview: standard input: ", 0), 0U) << got.err;

    // The failure comes after "1", the line feed and AB. Unlike a display file, a datafile read in
    // part shows nothing: its headings give the number of WUGs, which is not known before the end.
    const Outcome entries = wugview({"--plain", "-e", "1"}, "1\nABCD\n", 4);
    EXPECT_EQ(entries.status, 1);
    EXPECT_EQ(entries.out, "");
    EXPECT_EQ(entries.err.rfind("wugview: standard input: ", 0), 0U) << entries.err;
}

TEST_F(WugviewRun, ReportsAFailedStandardOutput) {
    for (const std::string_view mode : {"--plain", "--html", "--no-clear"}) {
        // SIZE_MAX keeps the input whole, so the status and the message can come from the output
        // alone.
        const Outcome got = wugview({mode}, "A", SIZE_MAX, true);
        EXPECT_EQ(got.status, 1) << mode;
        EXPECT_EQ(got.err.rfind("wugview: standard output: ", 0), 0U) << mode << ": " << got.err;
    }
}

TEST(WugviewCommandLine, FollowsTheUsualConventions) {
    const std::string hint = "Try 'wugview --help' for more information.\n";
    struct LineCase {
        std::vector<std::string_view> args;
        int status;
        std::string err;
    };
    // The message names an option by its long form when the short one was given, and --plain
    // before --html whichever came first. After "--" the -z is a file name, so it ends in status 1
    // without the hint. "1x" is refused as a whole and not read as 1, and 32769 is the first
    // number past the range.
    const std::vector<LineCase> cases{
        {{"--bogus"}, 2, "wugview: --bogus: unknown option\n" + hint},
        {{"-z"}, 2, "wugview: -z: unknown option\n" + hint},
        {{"--plain", "--html"}, 2, "wugview: --plain excludes --html\n" + hint},
        {{"-H", "-p"}, 2, "wugview: --plain excludes --html\n" + hint},
        {{"--entries", "3"},
         2,
         "wugview: --entries: TYPE is 1 (single-line) or 2 (multi-line), not 3\n" + hint},
        {{"-e", "x"}, 2, "wugview: --entries: TYPE is 1 (single-line) or 2 (multi-line), not x\n" + hint},
        {{"--entries"}, 2, "wugview: --entries: 1 required TYPE missing\n" + hint},
        {{"--", "-z"}, 1, "wugview: -z: No such file or directory\n"},
        {{"-e", "2", "--wug", "1x"},
         2,
         "wugview: --wug: N is a WUG's number, from 1 to 32768, not 1x\n" + hint},
        {{"-e", "2", "--wug", "32769"},
         2,
         "wugview: --wug: N is a WUG's number, from 1 to 32768, not 32769\n" + hint},
    };
    for (const LineCase& c : cases) {
        const Outcome got = wugview(c.args);
        EXPECT_EQ(got.status, c.status) << c.args[0];
        EXPECT_EQ(got.err, c.err) << c.args[0];
        // An error must leave standard output empty, so that nothing of it ends up in a file or a
        // pipe.
        EXPECT_EQ(got.out, "") << c.args[0];
    }
    // Each option with its metavariable alone and a sentence, and examples
    // last, for an 80-column terminal.
    for (const std::string_view help : {"-h", "--help"}) {
        const Outcome got = wugview({help});
        EXPECT_EQ(got.status, 0);
        // Compared in full, wrapping included, so a new or reworded option has to be entered here
        // too.
        EXPECT_EQ(got.out,
                  "Shows Synchronet display files (Ctrl-A codes, CP437) as BBS callers see them:\n"
                  "in colour on this terminal, as plain text, or as a web page.\n"
                  "Usage: wugview [OPTIONS] [FILE...]\n"
                  "\n"
                  "Arguments:\n"
                  "  FILE...                     The display files to show, one after another;\n"
                  "                              with none, or -, standard input is read.\n"
                  "\n"
                  "Options:\n"
                  "  -h,--help                   Show this help and exit.\n"
                  "  -p,--plain                  Show text only, with no colours and no escape\n"
                  "                              sequences.\n"
                  "  -H,--html                   Write one standalone web page, with a <pre> for\n"
                  "                              each file; not with --plain.\n"
                  "  --ans                       Write the final screen as ANSI art in CP437, for\n"
                  "                              art viewers and BBS software that show .ans\n"
                  "                              files; not with --plain or --html.\n"
                  "  -n,--no-clear               Do not clear the screen for Ctrl-A l: mark the\n"
                  "                              place with a line of 80 dashes instead.\n"
                  "  --ice                       Show the screen of a caller whose terminal has\n"
                  "                              bright backgrounds (iCE colour), to whom the BBS\n"
                  "                              sends them in place of blink; without it, a\n"
                  "                              caller's without, who sees blink and no bright\n"
                  "                              backgrounds.\n"
                  "  --text-dir DIR              Where the files that Ctrl-A \" and @INCLUDE@,\n"
                  "                              @TYPE@ and @MENU@ show in place are found (the\n"
                  "                              BBS's text folder, %z; a name without %z is the\n"
                  "                              control folder's, ctrl beside it); without it,\n"
                  "                              beside the file shown. A file not found is told\n"
                  "                              of as the BBS tells its sysop.\n"
                  "  --sample NAME=VALUE         What the @-code NAME shows, as in --sample\n"
                  "                              BBS=\"My Board\" or --sample USER=Sysop (an alias's\n"
                  "                              code name: USER for @ALIAS@ too); may be given\n"
                  "                              again for other codes. Without it each value\n"
                  "                              shows a stand-in as wide as the BBS would print.\n"
                  "  --samples FILE              A file of NAME=VALUE lines in UTF-8, each as\n"
                  "                              --sample takes it (blank lines and lines that\n"
                  "                              start with # are passed over); --sample values\n"
                  "                              given as well take precedence.\n"
                  "  -e,--entries TYPE           Read each FILE as a datafile of this TYPE, 1\n"
                  "                              single-line or 2 multi-line, and show every WUG\n"
                  "                              in turn as vornwug shows it.\n"
                  "  --wug N                     With --entries, show WUG N of each datafile\n"
                  "                              (named wugN.dat) as vornwug writes it into a\n"
                  "                              display file: the banner, the header beside it,\n"
                  "                              the WUG, the footer and the credit line.\n"
                  "  --version                   Show the version and exit.\n"
                  "\n"
                  "Examples: wugview news.msg; wugview -n *.msg | less -R; wugview -e 2 wug1.dat;\n"
                  "          wugview -e 2 --wug 3 wug1.dat (WUG 3's display)\n");
        EXPECT_EQ(got.err, "");
    }
    const Outcome version = wugview({"--version"});
    EXPECT_EQ(version.status, 0);
    // Only the start and the closing line feed are compared, so a new version number does not
    // break the test.
    EXPECT_EQ(version.out.rfind("wugview ", 0), 0U) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
    EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace wug
