/*
 * Runs wugmake in the test's own process, mostly through the wugmake() helper, and compares its
 * exit status, standard output and standard error with texts written out or built here. multi()
 * and single() build the datafile a case expects, so the layout rules sit in one place. The text
 * tests feed standard input from memory, while the file tests work in a temporary folder and also
 * look at which files a run leaves there. Wrapping, the printable-run kernels and the CP437 table
 * are tested directly as well. The last test needs real quote collections on the machine: it
 * checks their datafiles against a second, simpler writing of the rules and against wugsum,
 * wugcheck and vornwug.
 */
#include "wugmake/wugmake.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "datafile/text_reader.h"
#include "display/cp437.h"
#include "display/cp437_from_unicode.h"
#include "display/frame.h"
#include "display/line_width.h"
#include "display/parser.h"
#include "draws.h"
#include "io/stdio_file.h"
#include "reading_rules.h"
#include "support.h"
#include "temp_dir.h"
#include "vornwug/selection.h"
#include "vornwug/vornwug.h"
#include "wugcheck/wugcheck.h"
#include "wugmake/convert.h"
#include "wugmake/datafile_writer.h"
#include "wugmake/printable_run.h"
#include "wugmake/report.h"
#include "wugmake/wrap.h"
#include "wugsum/wugsum.h"

namespace wug {
namespace {

namespace fs = std::filesystem;
using test::clocks_for;
using test::on_windows;
using test::read_file;
using test::StringSink;
using test::write_file;

using Made = test::Outcome;

// The args hold only what follows the program name, which run_in_process gets on its own. Tests
// that call run_wugmake directly have to put "wugmake" first themselves.
Made wugmake(std::vector<std::string_view> args, const std::string& input = "") {
    // With reads of 7 bytes, a CR LF, a UTF-8 sequence or a Ctrl-A code can fall across two reads,
    // so the cases also cover the state kept between reads.
    MemorySource in(input, 7);  // in small pieces, as from a pipe
    return test::run_in_process("wugmake", std::move(args), [&](auto arguments, auto& out, auto& err) {
        return run_wugmake(arguments, in, out, err);
    });
}

using Entry = std::vector<std::string>;

// Right-aligns the count in five columns: 2 gives four blanks, the digit and CR LF, and 32768
// gives no blanks. The count must have at most five digits, since 5 - digits.size() is unsigned
// and would wrap round to a huge length.
std::string count_line(std::size_t count) {
    std::string digits = std::to_string(count);
    return std::string(5 - digits.size(), ' ') + digits + "\r\n";
}

// The datafile that holds these entries, in the multi-line layout.
std::string multi(const std::vector<Entry>& entries) {
    // {{"a"}, {"b", "c"}} gives the count line for 2, then ; a ; b c ; each on a line of its own
    // ending in CR LF.
    std::string data = count_line(entries.size());
    for (const Entry& entry : entries) {
        // The mark goes before each entry, so that between two entries there is one separator and
        // not two.
        data += ";\r\n";
        for (const std::string& line : entry) data += line + "\r\n";
    }
    // The closing separator ends the last entry. With no entries the result is a count of 0 and
    // this one line.
    return data + ";\r\n";
}

// The datafile in the single-line layout: a count line, then one line for each WUG with no
// separators. Nothing in it but the count tells it from plain text, which is why some tests name
// the format with --from datafile.
std::string single(const std::vector<std::string>& lines) {
    std::string data = count_line(lines.size());
    for (const std::string& line : lines) data += line + "\r\n";
    return data;
}

std::string repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// --- The text rules, one small case each.

TEST(WugmakeText, FollowsTheRules) {
    // Seven pieces of 10 and a last word of 9 make 79. The cases add one x to reach 80, which
    // moves the whole last word down and leaves a first line of 69 columns.
    const std::string words79 = repeat("abcdefghi ", 7) + "abcdefghi";  // 79 columns
    // Each piece is 11 bytes: 2 of code, 8 letters and a space, so 9 columns. With "\001hx" after
    // it the line is 80 bytes but only 64 columns, so the break comes from the limit on bytes and
    // not from the width.
    const std::string coded = repeat("\001habcdefgh ", 7);              // 63 columns, 77 bytes
    // One run each: the arguments and input go in, the whole datafile must come out. The field
    // what only labels a failure.
    struct Case {
        std::string_view what;
        std::vector<std::string_view> args;
        std::string input;
        std::string datafile;
    };
    // Two cases worth working out by hand. For the TABs, x lands at column 8, yz at 16 and ! at
    // 24, so 8, 7 and 6 blanks replace them. For "\001\x85x abc" at width 8, the code moves the
    // cursor 6 columns (0x85 less 0x7F), x makes 7, and " abc" would make 11, so abc goes to the
    // next line.
    const Case cases[] = {
        {"entries between % lines", {}, "a\n%\nb\nc\n%\n", multi({{"a"}, {"b", "c"}})},
        {"CR LF input", {}, "a\r\n%\r\nb\r\nc\r\n%\r\n", multi({{"a"}, {"b", "c"}})},
        {"a % line with trailing spaces", {}, "a\n%  \t\nb\n", multi({{"a"}, {"b"}})},
        {"the last entry without a final newline", {}, "a\n%\nb", multi({{"a"}, {"b"}})},
        {"a % with more on its line is text", {}, "a\n%x\n %\n%\nb\n", multi({{"a", "%x", " %"}, {"b"}})},
        {"a lone CR ends a line", {"--from", "lines"}, "a\rb\r\nc\n", multi({{"a"}, {"b"}, {"c"}})},
        {"a leading space before ; and *",
         {"--from", "lines"},
         ";x\n*y\nz;\n",
         multi({{" ;x"}, {" *y"}, {"z;"}})},
        {"a ; after indentation needs none", {"--from", "lines"}, "  ;x\n", multi({{"  ;x"}})},
        {"79 columns fit", {}, words79 + "\n%\n", multi({{words79}})},
        {"80 columns wrap at the last space",
         {},
         words79 + "x\n%\n",
         multi({{repeat("abcdefghi ", 6) + "abcdefghi", "abcdefghix"}})},
        {"Ctrl-A codes take no room",
         {"--width", "20"},
         "\001hab\001bcdefghij\001n klmnopqr\n",
         multi({{"\001hab\001bcdefghij\001n klmnopqr"}})},
        {"79 bytes at most, Ctrl-A codes and all",
         {"--from", "lines"},
         coded + "\001hx\n",
         multi({{repeat("\001habcdefgh ", 6) + "\001habcdefgh", "\001hx"}})},
        {"a word longer than a line is broken",
         {"--from", "lines"},
         std::string(100, 'x') + " y\n",
         multi({{std::string(79, 'x'), std::string(21, 'x') + " y"}})},
        {"a broken word never splits a Ctrl-A code",
         {"--from", "lines"},
         std::string(78, 'x') + "\001hy\n",
         multi({{std::string(78, 'x'), "\001hy"}})},
        {"a piece that would begin with ; gets its space",
         {"--from", "lines", "--width", "10"},
         "aaaaa ;bbbbbb\n",
         multi({{"aaaaa", " ;bbbbbb"}})},
        {"the spaces at a break are dropped",
         {"--from", "lines", "--width", "6"},
         "aaaa     bbbb\n",
         multi({{"aaaa", "bbbb"}})},
        {"indentation is kept",
         {"--from", "lines", "--width", "10"},
         "    abcd ef\n",
         multi({{"    abcd", "ef"}})},
        {"indentation gives way to a word that fits alone",
         {"--from", "lines", "--width", "10"},
         "    abcdefghi\n",
         multi({{"abcdefghi"}})},
        {"TAB goes to the next multiple of 8",
         {"--from", "lines"},
         "\tx\tyz\t!\n",
         multi({{"        x       yz      !"}})},
        {"TAB stops ignore Ctrl-A codes", {"--from", "lines"}, "\001hab\tc\n", multi({{"\001hab      c"}})},
        {"trailing spaces are dropped", {"--from", "lines"}, "a b  \t \n", multi({{"a b"}})},
        {"blank lines at the ends of an entry are dropped, inside kept",
         {},
         "\n \na\n\n\nb\n\t\n%\n",
         multi({{"a", "", "", "b"}})},
        {"paragraphs", {"--from", "paragraphs"}, "\na\nb\n\n \n\nc\n", multi({{"a", "b"}, {"c"}})},
        {"lines, when there is no % line", {}, "one\ntwo\n", multi({{"one"}, {"two"}})},
        {"% lines only when asked for", {"--from", "lines"}, "a\n%\n", multi({{"a"}, {"%"}})},
        {"UTF-8 stand-ins",
         {},
         "\u201cHi\u201d \u2013 \u2018x\u2019 \u2014 y\u2026 z\u00a0w\n",
         multi({{"\"Hi\" - 'x' -- y... z w"}})},
        {"UTF-8 in CP437",
         {},
         "caf\u00e9 \u00bd \u2591\u2588 \u03c0\n",
         multi({{"caf\x82 \xab \xb0\xdb \xe3"}})},
        {"UTF-8 that CP437 lacks", {}, "\u4e2d\U0001F600.\n", multi({{"??."}})},
        {"bytes that are not UTF-8", {}, "caf\xe9 \xc3 \xed\xa0\x80 \xc0\xaf\n", multi({{"caf? ? ? ??"}})},
        {"a byte order mark at the start", {}, "\xef\xbb\xbfhi\n", multi({{"hi"}})},
        {"CP437 as it is", {"--encoding", "cp437"}, "caf\x82 \xe9\n", multi({{"caf\x82 \xe9"}})},
        {"the byte of a Ctrl-A code is not converted",
         {"--from", "lines", "--width", "8"},
         "\001\x85x abc\n",
         multi({{"\001\x85x", "abc"}})},
        {"a Ctrl-A at the end of a line", {"--from", "lines"}, "a\001\n", multi({{"a\001"}})},
        // As the BBS shows them: the time 8 columns, the Ctrl-A and Ctrl-Z glyph codes one.
        {"codes that show something take their columns",
         {"--from", "lines", "--width", "10"},
         "at \001T and \001a\001z x\n",
         multi({{"at", "\001T", "and \001a\001z x"}})},
        {"other control characters are kept", {"--from", "lines"}, "_\bx\a\n", multi({{"_\bx\a"}})},
        // VT and FF are blank to the datafile's reader, which would take an
        // entry of them for an empty WUG.
        {"a line of VT, FF and blanks is a blank line",
         {"--type", "1"},
         "one\n\v\f \v\ntwo\n\v\n",
         single({"one", "two"})},
        {"VT and FF at the start of text are kept", {"--from", "lines"}, "\v\fx\v\n", multi({{"\v\fx\v"}})},
        {"single-line layout", {"--type", "1"}, "one\ntwo\n", single({"one", "two"})},
        {"single-line layout within the width",
         {"--type", "1", "--width", "10"},
         "a b c d e\n",
         single({"a b c d e"})},
    };
    // No case here is an error, so each must end with status 0, even where characters are replaced
    // or blank lines dropped.
    for (const Case& c : cases) {
        const Made made = wugmake(c.args, c.input);
        EXPECT_EQ(made.status, 0) << c.what << "\n" << made.err;
        EXPECT_EQ(made.out, c.datafile) << c.what;
        // A multi-line datafile wugmake made is taken as one, and reads
        // back as itself.
        if (std::find(c.args.begin(), c.args.end(), "--type") == c.args.end()) {
            // The same arguments are given again because another --width could wrap the lines
            // anew. Any --from among them has no say once the input is known as a datafile.
            // Single-line results are left out, since their count line would be read as an entry.
            EXPECT_EQ(wugmake(c.args, c.datafile).out, c.datafile) << "read back: " << c.what;
        }
    }
}

// The expected lines are CP437 bytes, not UTF-8: what CP437 has keeps its own byte, and only the
// rest is spelled in ASCII or becomes a question mark.
TEST(WugmakeText, WritesWhatCp437LacksAsItsNearestAscii) {
    struct Case {
        std::string_view what;
        std::string input;
        std::string line;
    };
    // A hex escape takes in every hex digit after it, so "L\xa2" must end its literal before the d
    // of "dz". "Or\x94s" needs no such split, as s is not a hex digit.
    const Case cases[] = {
        {"Latin-1 letters",
         "\u00cd\u00da \u00e3\u00f8\u00d8 \u00f0\u00de \u00c0\u00c3\u00c8\u00ca\u00cb\u00cc\u00ce\u00cf\u00d2"
         "\u00d5\u00d9\u00db\u00dd\u00f5\u00fd\u00fe\u00d0",
         "IU aoO dTh AAEEEIIIOOUUYoythD"},
        {"an acute accent as an apostrophe", "it\u00b4s", "it's"},
        {"Latin Extended-A, beside what CP437 has",
         "\u0141\u00f3d\u017a, \u0160koda, \u0150r\u00f6s, \u0152uvre, \u0133s",
         "L\xa2"
         "dz, Skoda, Or\x94s, OEuvre, ijs"},
        {"Romanian, Pinyin and Vietnamese", "\u0218i \u021bar\u0103, L\u01da, Nguy\u1ec5n \u0110\u1ee9c",
         "Si tara, Lu, Nguyen Duc"},
        {"signs with a plain spelling",
         "\u00a9 \u00ae \u00d7 \u00be \u00b9\u00b3 \u00a6 \u00a8 \u00af \u00b8 \u1e9e",
         "(c) (R) x 3/4 13 | \" - , SS"},
        {"a soft hyphen shows nothing", "soft\u00adware", "software"},
        {"no plain spelling", "\u00a4 \u00a7 \u00b6 \u0391 \u0416", "? ? ? ? ?"},
    };
    for (const Case& c : cases) {
        // With --from lines the one input line is one entry, whatever characters stand in it.
        const Made made = wugmake({"--from", "lines"}, c.input + "\n");
        EXPECT_EQ(made.status, 0) << c.what << "\n" << made.err;
        EXPECT_EQ(made.out, multi({{c.line}})) << c.what;
    }
}

// Only what CP437 lacks gets a stand-in: each glyph of its upper half is
// written as its own byte, but for the no-break space, which is a space.
TEST(WugmakeText, WritesEveryCharacterCp437HasAsItsByte) {
    // Builds 128 lines, one for each byte from 0x80 to 0xFF, each holding x and the character in
    // UTF-8. As there is no % line, each becomes an entry of its own.
    std::string input;
    std::vector<Entry> want;
    // The counter is wider than a byte on purpose: an unsigned char would go from 0xFF back to 0
    // and the loop would not end.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        // The x keeps the last line from being blank. The no-break space becomes a space there,
        // which is dropped at the end of a line, and an entry of nothing would be skipped.
        input += 'x';
        input += display::cp437_utf8(b);
        input += '\n';
        std::string shown = "x";
        // For 0xFF the expected line is x alone, because the space that stands for it trails and
        // is dropped.
        if (byte != 0xFF) shown += static_cast<char>(b);
        want.push_back({shown});
    }
    const Made made = wugmake({}, input);
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, multi(want));
    EXPECT_TRUE(made.err.ends_with(", 1 character replaced\n")) << made.err;
}

// A datafile among the inputs, such as one made before, gives its WUGs as
// vornwug reads them, not WUGs of its count and its separator lines.
TEST(WugmakeText, TakesADatafileAsOne) {
    // Holds what a second pass could damage: a blank line inside an entry, the blank already put
    // before a ; (which must not become two), Ctrl-A codes with one at the very end of a line, and
    // a CP437 byte that is not valid UTF-8.
    const std::string ours = multi({{"a", "", "b"}, {" ;c"}, {"\001hd\001"}, {"caf\x82"}});
    // Ten words, 100 bytes with the last space: longer than one 80-byte piece, so the pieces have
    // to be joined again before wrapping gives lines of eight words and two.
    const std::string words = repeat("abcdefghi ", 10);
    struct Case {
        std::string_view what;
        std::vector<std::string_view> args;
        std::string input;
        std::string datafile;
    };
    // An input counts as a datafile when its first line is a number alone and the next begins with
    // a separator mark; how large the number is does not matter. In the case of 80 letters a, they
    // fill one piece, so the next piece starts with ; and separates WUGs. The first WUG then wraps
    // into 79 letters and 1, and c is the second.
    const Case cases[] = {
        {"one wugmake made", {}, ours, ours},
        {"LF line ends, no blanks before the count", {}, "2\n;\na\nb\n;\nc\n;\n", multi({{"a", "b"}, {"c"}})},
        {"* separator lines", {}, "2\r\n*\r\na\r\n*\r\nb\r\n*\r\n", multi({{"a"}, {"b"}})},
        {"text after a separator mark", {}, "2\n; one\na\n;; two\nb\n;\n", multi({{"a"}, {"b"}})},
        {"a count that is wrong", {}, "5\n;\na\n;\n", multi({{"a"}})},
        {"a last WUG without its closing separator", {}, "2\n;\na\n;\nb\n", multi({{"a"}, {"b"}})},
        {"an empty WUG", {}, "3\n;\na\n;\n;\nb\n;\n", multi({{"a"}, {"b"}})},
        {"its bytes as CP437 whatever the encoding",
         {},
         "1\n;\ncaf\x82 \xe9t\xe9\n;\n",
         multi({{"caf\x82 \xe9t\xe9"}})},
        {"a Ctrl-Z ends it", {}, "1\r\n;\r\na\r\n;\r\n\x1a\x1ahidden\r\n", multi({{"a"}})},
        {"a line longer than a read is one line, wrapped",
         {},
         "1\n;\n" + words + "\n;\n",
         multi({{repeat("abcdefghi ", 7) + "abcdefghi", "abcdefghi abcdefghi"}})},
        {"a piece of a long line that begins with ; opens a WUG, as vornwug reads it",
         {},
         "1\n;\n" + std::string(80, 'a') + ";b\nc\n;\n",
         multi({{std::string(79, 'a'), "a"}, {"c"}})},
        {"lines wrapped to --width",
         {"--width", "10"},
         "1\n;\naaaa bbbb cccc\n;\n",
         multi({{"aaaa bbbb", "cccc"}})},
        {"whatever --from says", {"--from", "paragraphs"}, "1\n;\na\n\nb\n;\n", multi({{"a", "", "b"}})},
        {"into the single-line layout", {"--type", "1"}, "2\n;\na\n;\nb\n;\n", single({"a", "b"})},
        {"not a count alone: text", {}, "12 monkeys\n;-)\n", multi({{"12 monkeys"}, {" ;-)"}})},
        {"a count without a separator line: text", {}, "2\nsecond\n", multi({{"2"}, {"second"}})},
    };
    // Runs that only skip an empty WUG or correct a wrong count still end with status 0.
    for (const Case& c : cases) {
        const Made made = wugmake(c.args, c.input);
        EXPECT_EQ(made.status, 0) << c.what << "\n" << made.err;
        EXPECT_EQ(made.out, c.datafile) << c.what;
    }
    // Places in it are its own lines.
    EXPECT_EQ(wugmake({}, "3\n;\na\n;\n;\nb\n;\n").err,
              "wugmake: standard input:5: empty entry skipped\n"
              "wugmake: 3 entries read (1 empty, skipped), 2 WUGs written, 0 lines wrapped, 0 characters "
              "replaced\n");
    const Made two_lines = wugmake({"--type", "1"}, "2\r\n;\r\na\r\n;\r\nb\r\nc\r\n;\r\n");
    EXPECT_EQ(two_lines.status, 1);
    EXPECT_TRUE(two_lines.err.starts_with("wugmake: standard input:5: the entry does not fit on one line"))
        << two_lines.err;
}

// What a run said before its last line, the summary.
std::string notes_of(const std::string& err) {
    // Starts the search one before the final newline, so it finds the newline that ends the line
    // before the summary. Text shorter than two bytes is searched from 0, which keeps the
    // subtraction from wrapping.
    const std::size_t last = err.rfind('\n', err.size() < 2 ? 0 : err.size() - 2);
    // With no earlier newline the summary is all there is, and the notes are empty. Otherwise they
    // are kept with their last newline, so they compare equal to the note strings joined together.
    return last == std::string::npos ? std::string() : err.substr(0, last + 1);
}

// Datafiles from other machines: lines ending in CR alone, a byte order
// mark before the count, text saved as UTF-8. Each is read as its maker
// meant, said in a note, and written as any other: CR LF, CP437.
TEST(WugmakeText, ReadsADatafileFromAnotherMachine) {
    // Each line is 6 bytes, 6000 in all. Put before the first byte above 0x7F, it makes the
    // encoding depend on text well past the start of the input.
    const std::string ascii_head = repeat("ascii\n", 1000);  // past the first 4096 bytes
    const std::string mark = "\xEF\xBB\xBF";
    // The notes below are whole lines with the program name and the newline, so a case can join
    // them in the order they must appear: the layout first, then the line ends, then the encoding,
    // then single characters.
    const std::string mac_note =
        "wugmake: standard input: a datafile whose lines end in CR alone (Mac line ends): each CR read as a "
        "line end, written as CR LF\n";
    const std::string utf8_note =
        "wugmake: standard input: a datafile in UTF-8: converted to CP437, which the BBS shows (give "
        "--encoding cp437 to keep its bytes)\n";
    const std::string marked_note =
        "wugmake: standard input: a datafile in UTF-8 (a byte order mark begins it): converted to CP437, "
        "which the BBS shows (give --encoding cp437 to keep its bytes)\n";
    const std::string dash_note =
        "wugmake: standard input:3: U+2014 is not in CP437; written as -- (reported once)\n";
    const std::string single_note =
        "wugmake: standard input: a single-line datafile: its WUGs are the lines after its count line\n";
    // Status 0 is expected throughout: reading a foreign datafile is worth a note but is not an
    // error. Empty notes mean that the input was taken as it stands.
    struct Case {
        std::string_view what;
        std::vector<std::string_view> args;
        std::string input;
        std::string datafile;
        std::string notes;  // before the summary
    };
    // The encoding is one decision for the whole datafile. In the case with "\x82" after 6000
    // bytes of ASCII, that one byte makes the C3 A9 near the top stay as two CP437 bytes, so
    // nothing may be converted until the text has been looked at to its end, or to a Ctrl-Z.
    // Likewise the count line settles the line ends: after a CR LF there, a later lone CR still
    // ends a line, but the ; after it is text and gets its blank.
    const Case cases[] = {
        {"Mac line ends",
         {},
         "2\r;\rMac one.\r;\rMac two.\r;\r",
         multi({{"Mac one."}, {"Mac two."}}),
         mac_note},
        {"Mac line ends: a blank line kept, the last WUG open, no last CR",
         {},
         "  2 \r;\ra\r\rb\r;\rc",
         multi({{"a", "", "b"}, {"c"}}),
         mac_note},
        {"Mac line ends: a CR LF among them is one line end",
         {},
         "1\r;\ra\r\nb\r;\r",
         multi({{"a", "b"}}),
         mac_note},
        {"a lone CR after a CR LF count line opens no WUG",
         {},
         "1\r\n;\r\na\r;b\r\n;\r\n",
         multi({{"a", " ;b"}}),
         ""},
        {"a byte order mark before the count",
         {},
         mark + "2\r\n;\r\nCaf\xC3\xA9\r\n;\r\nb\r\n;\r\n",
         multi({{"Caf\x82"}, {"b"}}),
         marked_note},
        {"a byte order mark on ASCII text", {}, mark + "1\n;\na\n;\n", multi({{"a"}}), marked_note},
        {"a byte order mark and Mac line ends",
         {},
         mark + "1\r;\r\xE2\x80\x94\r;\r",
         multi({{"--"}}),
         mac_note + marked_note + dash_note},
        {"UTF-8 without a mark",
         {},
         "1\r\n;\r\nCaf\xC3\xA9 au lait \xE2\x80\x94\r\n;\r\n",
         multi({{"Caf\x82 au lait --"}}),
         utf8_note + dash_note},
        {"UTF-8 kept as it is with --encoding cp437",
         {"--encoding", "cp437"},
         "1\r\n;\r\nCaf\xC3\xA9 \xE2\x80\x94\r\n;\r\n",
         multi({{"Caf\xC3\xA9 \xE2\x80\x94"}}),
         ""},
        {"a byte order mark with --encoding cp437",
         {"--encoding", "cp437"},
         mark + "1\n;\na\xC3\xA9\n;\n",
         multi({{"a\xC3\xA9"}}),
         ""},
        {"UTF-8 first found past the head",
         {},
         "1\n;\n" + ascii_head + "\xC3\xA9\n;\n",
         count_line(1) + ";\r\n" + repeat("ascii\r\n", 1000) + "\x82\r\n;\r\n",
         utf8_note},
        {"UTF-8 up to a byte that is not: all CP437",
         {},
         "2\n;\nCaf\xC3\xA9\n;\n" + ascii_head + "\x82\n;\n",
         count_line(2) + ";\r\nCaf\xC3\xA9\r\n;\r\n" + repeat("ascii\r\n", 1000) + "\x82\r\n;\r\n",
         ""},
        {"a UTF-8 sequence cut short at the end: CP437",
         {},
         "1\n;\nCaf\xC3",
         count_line(1) + ";\r\nCaf\xC3\r\n;\r\n",
         ""},
        {"only the text before a Ctrl-Z counts",
         {},
         "1\n;\nCaf\xC3\xA9\n;\n\x1a\x82",
         multi({{"Caf\x82"}}),
         utf8_note},
        // A single-line datafile has no separator line to be known by: as
        // --from datafile says.
        {"a single-line datafile with Mac line ends",
         {"--type", "1", "--from", "datafile"},
         "2\rone line\rtwo line\r",
         count_line(2) + "one line\r\ntwo line\r\n",
         single_note + mac_note},
        {"a single-line datafile with a byte order mark",
         {"--type", "1", "--from", "datafile"},
         mark + "  2\r\nCaf\xC3\xA9\r\n42\r\n",
         count_line(2) + "Caf\x82\r\n42\r\n",
         single_note + marked_note},
        {"a multi-line datafile with --from datafile, made single-line",
         {"--type", "1", "--from", "datafile"},
         "2\n;\none\n;\ntwo\n;\n",
         count_line(2) + "one\r\ntwo\r\n",
         ""},
        {"without --from datafile, one-liners beginning with a number",
         {"--type", "1"},
         "2\none\n",
         count_line(2) + "2\r\none\r\n",
         ""},
    };
    for (const Case& c : cases) {
        const Made made = wugmake(c.args, c.input);
        EXPECT_EQ(made.status, 0) << c.what << "\n" << made.err;
        EXPECT_EQ(made.out, c.datafile) << c.what;
        // Compares the notes in full, so a note too many fails as well as one that is missing.
        EXPECT_EQ(notes_of(made.err), c.notes) << c.what;
    }
    // --from datafile of an input that does not begin with a count.
    const Made not_one = wugmake({"--from", "datafile"}, "one\ntwo\n");
    // Without --from datafile the same input would be two one-line entries. Naming the format
    // turns the missing count into an error, and nothing is written.
    EXPECT_EQ(not_one.status, 1);
    EXPECT_EQ(not_one.out, "");
    EXPECT_EQ(
        not_one.err,
        "wugmake: standard input: not a datafile (--from datafile): its first line is not a count alone\n"
        "wugmake: nothing written\n");
}

// A person at the terminal is told that wugmake waits for them, and how to
// end; nobody else is.
class TerminalSource final : public ByteSource {
  public:
    // Reads like a plain memory source and differs only in what is_terminal answers, so a change
    // in the messages can come from that answer alone.
    explicit TerminalSource(std::string_view bytes) : bytes_(bytes) {}
    ReadResult read(std::span<char> into) override { return bytes_.read(into); }
    [[nodiscard]] bool is_terminal() const override { return true; }

  private:
    MemorySource bytes_;
};

TEST(WugmakeText, SaysWhenItReadsATerminal) {
    // The way to end the input differs between the systems, so the expected note is chosen at
    // compile time just as the platform is.
    const std::string note = std::string("wugmake: reading standard input; end it with ") +
                             (on_windows ? "Ctrl-Z then Enter" : "Ctrl-D at the start of a line") + "\n";
    // Here args begin with the program name, since run_wugmake is called without the helper.
    struct Case {
        std::vector<std::string_view> args;
        bool terminal;
        bool told;
    };
    // The note must depend on the input alone: the second case names both standard streams with
    // "-" and is told, while a pipe is not told, with or without the "-".
    const Case cases[] = {
        {{"wugmake"}, true, true},
        {{"wugmake", "-o", "-", "-"}, true, true},
        {{"wugmake"}, false, false},
        {{"wugmake", "-"}, false, false},
    };
    for (const Case& c : cases) {
        // Both sources are made afresh for each case, as a run reads its source to the end.
        TerminalSource terminal("typed\n");
        MemorySource pipe("typed\n");
        StringSink out;
        StringSink err;
        // The cast gives both branches of the conditional a common type; two unrelated classes
        // derived from ByteSource would not compile there.
        const int status =
            run_wugmake(c.args, c.terminal ? static_cast<ByteSource&>(terminal) : pipe, out, err);
        const auto where = ::testing::Message()
                           << ::testing::PrintToString(c.args) << " terminal " << c.terminal;
        EXPECT_EQ(status, 0) << where;
        EXPECT_EQ(out.data, multi({{"typed"}})) << where;
        const std::string summary =
            "wugmake: 1 entry read, 1 WUG written, 0 lines wrapped, 0 characters replaced\n";
        // The note comes before the summary, and is the only thing that differs between a terminal
        // and a pipe.
        EXPECT_EQ(err.data, (c.told ? note : "") + summary) << where;
    }
}

TEST(WugmakeText, ReportsEachReplacedCharacterOnce) {
    const Made made = wugmake({}, "\u201cA\u201d\n%\n\u201cB\u201d \u4e2d\n%\n\u4e2d\n");
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.err,
              "wugmake: standard input:1: U+201C is not in CP437; written as \" (reported once)\n"
              "wugmake: standard input:1: U+201D is not in CP437; written as \" (reported once)\n"
              "wugmake: standard input:3: U+4E2D is not in CP437; written as ? (reported once)\n"
              "wugmake: 3 entries read, 3 WUGs written, 0 lines wrapped, 6 characters replaced\n");
}

TEST(WugmakeText, SkipsEmptyEntriesAndSaysWhere) {
    const Made percent = wugmake({}, "%\na\n%\n%\n \n%\nb\n%\n");
    EXPECT_EQ(percent.status, 0);
    EXPECT_EQ(percent.out, multi({{"a"}, {"b"}}));
    EXPECT_EQ(percent.err,
              "wugmake: standard input:4: empty entry skipped, and 1 more in this file\n"
              "wugmake: 4 entries read (2 empty, skipped), 2 WUGs written, 0 lines wrapped, "
              "0 characters replaced\n");
    // Without a % line each line is an entry, so the blank one is an empty entry and not a break
    // between paragraphs.
    const Made lines = wugmake({}, "a\n\nb\n");
    EXPECT_EQ(lines.out, multi({{"a"}, {"b"}}));
    // Looks at the first line of the messages only; the summary after it is checked elsewhere.
    EXPECT_EQ(lines.err.substr(0, lines.err.find('\n')), "wugmake: standard input:2: empty entry skipped");
}

TEST(WugmakeText, CountsWrappedLines) {
    // Counts input lines that had to be wrapped, not the breaks made. "ab cd ef" is one; the
    // eleven letters, though broken twice into 5, 5 and 1, are the other. "ab cd" fills its 5
    // columns exactly and does not count.
    const Made made = wugmake({"--width", "5"}, "ab cd ef\n%\nabc\n%\nab cd\nabcdefghijk\n");
    EXPECT_EQ(made.out, multi({{"ab cd", "ef"}, {"abc"}, {"ab cd", "abcde", "fghij", "k"}}));
    EXPECT_NE(made.err.find(", 2 lines wrapped,"), std::string::npos) << made.err;
}

// Text before a zero byte, enough that the input is not taken for a binary
// file: 1000 lines.
const std::string past_the_head = repeat("text\n", 1000);

// Input errors: status 1, nothing on standard output, the place named.
TEST(WugmakeText, RefusesWhatADatafileCannotHold) {
    // The message leaves out the "wugmake: " in front and the closing "nothing written" line,
    // which the loop adds to each.
    struct Case {
        std::string_view what;
        std::vector<std::string_view> args;
        std::string input;
        std::string message;
    };
    // A place is line:column with columns counted in bytes from 1, and for a Ctrl-A code it is the
    // byte after the Ctrl-A. "a\001\xff" is thus named at 1:3. A code byte of 0x80 or more moves
    // the cursor by its value less 127: 0xFF gives 128 columns, which no line holds, and 0x9D
    // gives 30, which fails at width 20 but for which a larger width can be suggested.
    const Case cases[] = {
        {"a Ctrl-Z", {}, "a\n%\nbc\x1a\n", "standard input:3:3: a Ctrl-Z, where a datafile's text would end"},
        {"a zero byte",
         {},
         past_the_head + std::string("b\0c\n", 4),
         "standard input:1001:2: a zero byte, which no datafile line can hold"},
        {"an entry too long for one line",
         {"--type", "1"},
         "ok\n" + std::string(80, 'x') + "\n",
         "standard input:2: the entry does not fit on one line of 79 columns, as a single-line datafile "
         "(--type 1) "
         "needs: --type 2 takes it"},
        // Refused for --width alone: the options that would take it are named.
        {"a line wider than --width",
         {"--type", "1", "--width", "40"},
         "ok\n" + repeat("word ", 10) + "\n",
         "standard input:2: the entry does not fit on one line of 40 columns, as a single-line datafile "
         "(--type 1) "
         "needs: --type 2 takes it, and so may a --width above 40 (up to 79)"},
        {"an entry of two lines",
         {"--type", "1"},
         "ok\n%\n\nab\ncd\n%\n",
         "standard input:4: the entry does not fit on one line of 79 columns, as a single-line datafile "
         "(--type 1) "
         "needs: --type 2 takes it"},
        {"an entry of two short lines, whatever the width",
         {"--type", "1", "--width", "40"},
         "ab\ncd\n%\n",
         "standard input:1: the entry does not fit on one line of 40 columns, as a single-line datafile "
         "(--type 1) "
         "needs: --type 2 takes it"},
        {"a cursor move wider than a line",
         {"--from", "lines"},
         "a\001\xff\n",
         "standard input:1:3: a Ctrl-A code that moves the cursor 128 columns, more than a line of 79 holds"},
        {"a cursor move a wider line holds",
         {"--from", "lines", "--width", "20"},
         "a\001\x9d\n",
         "standard input:1:3: a Ctrl-A code that moves the cursor 30 columns, more than a line of 20 holds; "
         "a "
         "--width of 30 or more takes it"},
        {"a Ctrl-A Z, which ends the display",
         {"--from", "lines"},
         "ab\001Zc\n",
         "standard input:1:4: a Ctrl-A Z, where the BBS would end the display"},
        {"a time code wider than a line",
         {"--from", "lines", "--width", "5"},
         "at \001T\n",
         "standard input:1:5: a Ctrl-A code that shows 8 columns, more than a line of 5 holds; a --width of "
         "8 or "
         "more takes it"},
        {"no entries",
         {},
         "\n \n",
         "standard input:1: empty entry skipped, and 1 more in this file\nwugmake: no entries in the input"},
        {"nothing at all", {}, "", "no entries in the input"},
    };
    for (const Case& c : cases) {
        const Made made = wugmake(c.args, c.input);
        EXPECT_EQ(made.status, 1) << c.what;
        EXPECT_EQ(made.out, "") << c.what;
        // The comparison is exact, so a refusal must not be followed by a summary, and a second
        // message for the same fault would fail too.
        EXPECT_EQ(made.err, "wugmake: " + c.message + "\nwugmake: nothing written\n") << c.what;
    }
}

TEST(WugmakeText, HoldsAtMostTheEntriesACountCanDrawFrom) {
    std::string lines;
    // The entries are the numbers themselves. The first line is therefore a number alone, but as
    // the next line is no separator the input is still read as text.
    for (int i = 1; i <= 32768; ++i) lines += std::to_string(i) + "\n";
    const Made most = wugmake({"--type", "1"}, lines);
    EXPECT_EQ(most.status, 0);
    // Five digits fill the count line, so no blank comes before them, and the 1 after it shows
    // that the first line was kept as an entry.
    EXPECT_TRUE(most.out.starts_with("32768\r\n1\r\n"));
    const Made more = wugmake({"--type", "1"}, lines + "one more\n");
    EXPECT_EQ(more.status, 1);
    EXPECT_EQ(more.out, "");
    EXPECT_NE(more.err.find("standard input:32769: one entry more than the 32768 a datafile can hold"),
              std::string::npos);
}

// --- The wrapping on its own: every line within its limits, and no text
// lost or moved, for random lines of words, long words and Ctrl-A codes.

class Lines final : public wugmake::LineOut {
  public:
    // Copies the line, so that the test can look at it after the wrapper has gone on to the next.
    void line(std::string_view cp437) override { lines.emplace_back(cp437); }
    std::vector<std::string> lines;
};

// A whole line takes a shorter way when a read holds it; taken a byte a
// read, every byte goes the long way but the LF of an empty line. Both must
// make the same datafile, messages and status, whatever the options.
TEST(WugmakeText, MakesTheSameWhateverPiecesTheInputComesIn) {
    // The seed is fixed and the numbers are cut down with %, not with a standard distribution, so
    // the inputs are the same with every library and a failure can be repeated.
    std::mt19937 random(5);
    // Holds pieces that mean something different depending on what follows: a bare CR, a Ctrl-A
    // without its code byte, the first two bytes of a three-byte UTF-8 sequence. Put together at
    // random they also form valid and broken combinations across a read's end.
    const std::vector<std::string> pieces = {"a",
                                             "word",
                                             " ",
                                             "   ",
                                             "\t",
                                             ";",
                                             "*",
                                             "%",
                                             "\n",
                                             "\r\n",
                                             "\r",
                                             "\x01",
                                             "\x01h",
                                             "\x01\x90",
                                             "\xC3\xA9",
                                             "\xE2\x80\x94",
                                             "\xE2\x80",
                                             "\x0B",
                                             "\x0C",
                                             " \x0B text",
                                             std::string(30, 'x'),
                                             std::string(79, 'y'),
                                             std::string(85, 'z'),
                                             std::string(40, ' '),
                                             "\n%\n",
                                             "%\n",
                                             "\n\n"};
    // Mostly plain words and line ends, so that many lines are ordinary ones and get the shorter
    // way in the run that reads in larger pieces.
    const std::vector<std::string> words = {"lorem ", "ipsum ", "dolor", " sit ",
                                            "amet,",  "\n",     "\r\n",  "\n%\n"};
    // Width 2 is the narrowest allowed and breaks nearly every word. Several options make some
    // inputs fail, which is wanted: the failure has to be the same too.
    const std::vector<std::vector<std::string_view>> options = {{},
                                                                {"--width", "2"},
                                                                {"--width", "20"},
                                                                {"--width", "79", "--type", "1"},
                                                                {"--from", "lines"},
                                                                {"--from", "paragraphs", "--width", "40"},
                                                                {"--from", "percent", "--encoding", "cp437"}};
    for (int i = 0; i < 150; ++i) {
        std::string input;
        const int count = 1 + static_cast<int>(random() % 300);
        for (int j = 0; j < count; ++j) {
            // Three times in ten an odd piece, otherwise a common word. More odd pieces would
            // leave few lines that a read holds whole and plain.
            input += random() % 10 < 3 ? pieces[random() % pieces.size()] : words[random() % words.size()];
        }
        for (const std::vector<std::string_view>& option : options) {
            std::vector<std::string_view> args = {"wugmake"};
            args.insert(args.end(), option.begin(), option.end());
            MemorySource whole(input);
            // The 1 limits each read to one byte, which is the slowest cutting and puts a read's
            // end between any two bytes.
            MemorySource bytes(input, 1);
            StringSink whole_out, whole_err, bytes_out, bytes_err;
            const int whole_status = run_wugmake(args, whole, whole_out, whole_err);
            const int bytes_status = run_wugmake(args, bytes, bytes_out, bytes_err);
            // A failure prints the whole generated input and the options, which is enough to make
            // a separate case of it.
            const auto where = ::testing::Message() << ::testing::PrintToString(input) << " options "
                                                    << ::testing::PrintToString(option);
            // ASSERT ends the test at the first difference, as one input already prints a long
            // message.
            ASSERT_EQ(whole_status, bytes_status) << where;
            ASSERT_EQ(whole_out.data, bytes_out.data) << where;
            ASSERT_EQ(whole_err.data, bytes_err.data) << where;
        }
    }
}

// Every kernel's printable run finds what the plain loop finds, from every
// start to every end around the sixteen-byte steps.
TEST(WugmakeText, KernelsFindThePrintableRunThePlainLoopFinds) {
    for (const std::string& text : test::kernel_test_texts()) {
        // Moves the start as well as the end, so a kernel is given spans of each length and
        // alignment the text allows, the empty span included.
        for (std::size_t from = 0; from <= text.size(); ++from) {
            for (std::size_t to = from; to <= text.size(); ++to) {
                // The view ends inside the text, so there may be printable bytes right after it. A
                // kernel that counts bytes past the span's end reports a size that is too large
                // and fails here.
                const std::string_view span(text.data() + from, to - from);
                // printable_run is the reference here. The kernels in the list must match it in
                // the length of the run and in what it says of TABs.
                const wugmake::PrintableRun want = wugmake::printable_run(span);
                for (std::size_t k = 0; k < wugmake::printable_run_kernels().size(); ++k) {
                    const auto where = ::testing::Message() << "kernel " << k << " from " << from << " to "
                                                            << to << " in " << ::testing::PrintToString(text);
                    const wugmake::PrintableRun got = wugmake::printable_run_kernels()[k](span);
                    ASSERT_EQ(got.size, want.size) << where;
                    ASSERT_EQ(got.tabs, want.tabs) << where;
                }
            }
        }
    }
}

TEST(WugmakeWrap, KeepsEveryLineWithinItsLimitsAndLosesNothing) {
    std::mt19937 random(12345);
    // Gives 0 to n - 1; n must not be 0.
    const auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    for (int round = 0; round < 2000; ++round) {
        // From 2 to 79, the range that --width takes. One column would not do: a line that begins
        // with ; or * needs a blank before it, so even its first character takes two.
        const std::size_t columns = 2 + pick(78);
        Lines out;
        wugmake::Wrapper wrapper(columns, out);
        wrapper.begin();
        std::string cells;  // the non-space cells fed, in order
        // The count may be 0, and a round may happen to feed spaces alone. Then no line at all may
        // come out, since the checks below refuse both an empty line and one that ends in a space.
        const unsigned count = pick(200);
        for (unsigned i = 0; i < count; ++i) {
            const unsigned kind = pick(10);
            if (kind < 2) {
                wrapper.space(1 + pick(3));
            } else if (kind < 4) {
                // A code is two bytes handed over as one cell of width 0, so a line break cannot
                // come between them. ; and * are among the code bytes because there they are not
                // at the start of a line and need no blank.
                const std::string code = {'\001', "hbn;*"[pick(5)]};
                ASSERT_TRUE(wrapper.cell(code, 0));
                cells += code;
            } else {
                // The view points at this one character and is used only during the call.
                const char c = "ab;*x%"[pick(6)];
                ASSERT_TRUE(wrapper.cell({&c, 1}, 1));
                cells += c;
            }
        }
        // Ends the text before the lines are looked at; what is still held back for the last line
        // would be missing otherwise.
        wrapper.end();
        std::string kept;
        for (const std::string& line : out.lines) {
            // Two separate limits: codes add bytes but no columns, so a line can be within its
            // columns and still too long for a datafile line.
            EXPECT_LE(line.size(), wugmake::Wrapper::max_bytes);
            EXPECT_LE(display::visible_width(line), columns) << line;
            ASSERT_FALSE(line.empty());
            EXPECT_NE(line.back(), ' ');
            // A line that began with one of these marks would be read back as a separator, so it
            // must begin with a blank instead.
            EXPECT_NE(line.front(), ';');
            EXPECT_NE(line.front(), '*');
            for (std::size_t i = 0; i < line.size(); ++i) {
                if (line[i] == '\001') {
                    // Takes a code as a pair and steps over its second byte, so the code byte is
                    // not looked at again as a cell of its own.
                    kept += line.substr(i, 2);
                    ++i;
                } else if (line[i] != ' ') {
                    kept += line[i];
                }
            }
        }
        // Spaces are left out on both sides, because breaks drop them and leading marks add them.
        // What remains must be the same cells in the same order: none lost, doubled or moved.
        EXPECT_EQ(kept, cells) << "round " << round;
    }
}

TEST(Cp437FromUnicode, ReadsTheTableBackwards) {
    // Going there and back gives the same byte for all 256, which also shows that no two bytes of
    // the table share a character.
    for (unsigned byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(display::cp437_from_unicode(display::cp437_to_unicode(b)), b) << byte;
    }
    EXPECT_EQ(display::cp437_from_unicode(U'\u00e9'), 0x82);
    EXPECT_EQ(display::cp437_from_unicode(U'\u2019'), std::nullopt);
    EXPECT_EQ(display::cp437_from_unicode(U'\u0080'), std::nullopt);
    EXPECT_EQ(display::cp437_from_unicode(U'\U0010FFFF'), std::nullopt);
}

// --- The command line.

TEST(WugmakeRun, AnswersHelpVersionAndUsageErrors) {
    // Help goes to standard output with status 0, not to standard error, so it can be piped.
    const Made help = wugmake({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("Usage: wugmake"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const Made version = wugmake({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("wugmake 1."));
    // Usage errors end with 2, while faults in the input or output end with 1. The widths 80 and 1
    // lie just outside the range from 2 to 79, and the last case is an option without its value.
    for (const auto& args : std::vector<std::vector<std::string_view>>{{"--type", "3"},
                                                                       {"--width", "80"},
                                                                       {"--width", "1"},
                                                                       {"--from", "csv"},
                                                                       {"--encoding", "latin-1"},
                                                                       {"--bogus"},
                                                                       {"-o"}}) {
        // The input is a good one, so the status can only come from the arguments.
        const Made made = wugmake(args, "a\n");
        EXPECT_EQ(made.status, 2) << args[0];
        EXPECT_EQ(made.out, "") << args[0];
        EXPECT_TRUE(made.err.starts_with("wugmake: ")) << made.err;
    }
}

// Each option with a plain metavariable and a help text that is a
// sentence, and examples at the end, in CLI11's layout.
TEST(WugmakeRun, HelpReadsPlainly) {
    const Made help = wugmake({"--help"});
    ASSERT_EQ(help.status, 0);
    // These are marks of the option library's default help, such as its type names and notes on
    // required or exclusive options, which would show that an option lacks its own wording.
    for (const std::string_view odd : {"REQUIRED", "Excludes", "TEXT", "|"}) {
        EXPECT_EQ(help.out.find(odd), std::string::npos) << odd << "\n" << help.out;
    }
    // Two blanks before and after pin the whole name and its metavariable in the left column; an
    // option whose metavariable was longer or different would not match.
    for (const std::string_view option :
         {"  FILE...  ", "  -h,--help  ", "  --version  ", "  --from FORMAT  ", "  --type TYPE  ",
          "  --width N  ", "  --encoding ENCODING  ", "  --leave-out-tall  ", "  -o,--output OUTPUT  "}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;
    }
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < help.out.size();) {
        // For a last line without a newline, end is npos: substr then takes what is left, and
        // start becomes npos, which ends the loop.
        const std::size_t end = help.out.find('\n', start);
        lines.push_back(help.out.substr(start, end - start));
        start = end == std::string::npos ? end : end + 1;
    }
    // Each option's text, wrapped onto the lines below its own, is a sentence.
    std::vector<std::string> texts;
    for (const std::string& line : lines) {
        // Exactly two blanks begin an option, three or more continue the text of the one before.
        // On a line of just two blanks, line[2] is the terminating zero, which is allowed to be
        // read.
        if (line.starts_with("  ") && line[2] != ' ') {
            texts.push_back(line);
        } else if (line.starts_with("   ") && !texts.empty()) {
            texts.back() += line;
        }
    }
    for (const std::string& text : texts) EXPECT_TRUE(text.ends_with(".")) << text;
    // Nine is the number of names looked for above. An option added to the program must be added
    // there as well, or this fails.
    EXPECT_EQ(texts.size(), 9u) << help.out;
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_FALSE(lines.empty());
    // The examples are one long last line, so that the checks below can look for a whole command
    // in it.
    EXPECT_TRUE(lines.back().starts_with("Examples: wugmake -o wug1.dat ")) << lines.back();
    // Every example writes with -o: after >, the shell would empty an old
    // datafile before wugmake could refuse a line.
    EXPECT_EQ(lines.back().find('>'), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("; wugmake --type 1 --width 40 -o wug2.dat oneliners.txt"), std::string::npos)
        << lines.back();
    // The collections of the first are where this platform has them.
    EXPECT_EQ(lines.back().find(" /usr/share/games/fortunes/*;") != std::string::npos, !on_windows)
        << lines.back();
}

TEST(WugmakeRun, AFailingStandardErrorOrOutputFailsTheRun) {
    // Shared by both runs, which differ only in the stream that fails.
    const std::vector<std::string_view> args = {"wugmake"};
    {
        MemorySource in("a\n");
        StringSink out;
        StringSink err;
        err.fail_writes = true;
        // Although standard output would take the bytes, it must stay empty. So the datafile may
        // go out only after standard error has taken the report.
        EXPECT_EQ(run_wugmake(args, in, out, err), 1);
        EXPECT_EQ(out.data, "");  // nobody would know what was written
    }
    {
        MemorySource in("a\n");
        StringSink out;
        StringSink err;
        out.fail_writes = true;
        // The reverse: the messages can still be written, so the failure must be named there as
        // well as shown in the status.
        EXPECT_EQ(run_wugmake(args, in, out, err), 1);
        EXPECT_NE(err.data.find("wugmake: standard output: cannot be written"), std::string::npos);
    }
}

// An input that never ends, as from `yes`; it ends after `most` bytes only
// so that a run that would read for ever still ends here.
class EndlessLines final : public ByteSource {
  public:
    explicit EndlessLines(std::uint64_t most) : most_(most) {}
    // Fills the whole buffer each time and goes on in the text where the last read stopped, as
    // given_ counts over all reads. Once most_ bytes are given it returns a size of 0, the end of
    // the input.
    ReadResult read(std::span<char> into) override {
        constexpr std::string_view text = "a line\n\n";
        std::size_t size = 0;
        for (; size < into.size() && given_ < most_; ++size, ++given_)
            into[size] = text[given_ % text.size()];
        return {size, 0};
    }
    [[nodiscard]] std::uint64_t given() const noexcept { return given_; }

  private:
    std::uint64_t most_;
    std::uint64_t given_ = 0;
};

// Once the datafile's stream fails to take a piece (a full disk, a
// file-size limit), the input is read no further.
TEST(WugmakeWriter, StopsTheInputAtTheFirstFailedWrite) {
    // The stream refuses from the start, so the first piece the writer hands on already fails.
    // Converter and writer are joined here by hand, as run_wugmake does not tell how much input
    // was read.
    StringSink stream;
    stream.fail_writes = true;
    StringSink err;
    wugmake::Reporter report(err);
    wugmake::DatafileWriter writer(Layout::multi_line, 79, report, stream);
    wugmake::Converter converter({}, writer, report);
    // 1 GiB could be read if nothing stopped the run, against the 4 MiB allowed below. The gap
    // leaves room for buffering before the first write without hiding a run that reads on.
    constexpr std::uint64_t most = std::uint64_t{1} << 30;
    EndlessLines in(most);
    // The failed write has to come back through the converter as false, and that is how the
    // reading loop learns to stop.
    EXPECT_FALSE(converter.convert(in, "endless", wugmake::Format::paragraphs));
    EXPECT_FALSE(writer.written());
    EXPECT_LT(in.given(), std::uint64_t{4} << 20);
    EXPECT_EQ(err.data, "");  // the run says what failed, once
}

// --- Files.

class WugmakeFiles : public test::InTempDir {};

TEST_F(WugmakeFiles, WritesOutputAndReadsInputsInOrder) {
    // Each input has its own line ends, even mixed within one file, and a % line at the end that
    // makes no further entry.
    write_file("quotes", "first\n%\nsecond\r\n%\r\n");
    write_file("oneliners.txt", "third\nfourth");
    // The "-" takes its place among the files, so the text from standard input comes between
    // theirs. The last file has no % line and no final newline, and still gives two entries.
    const Made made = wugmake({"-o", "wug1.dat", "quotes", "-", "oneliners.txt"}, "from standard input\n");
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "");
    EXPECT_EQ(read_file("wug1.dat"),
              multi({{"first"}, {"second"}, {"from standard input"}, {"third"}, {"fourth"}}));
    EXPECT_EQ(made.err, "wugmake: 5 entries read, 5 WUGs written, 0 lines wrapped, 0 characters replaced\n");
    // Also shows that no temporary file is left beside the new datafile.
    EXPECT_EQ(listing(), (std::vector<std::string>{"oneliners.txt", "quotes", "wug1.dat"}));

    // The same bytes to standard output.
    EXPECT_EQ(wugmake({"quotes", "-", "oneliners.txt"}, "from standard input\n").out, read_file("wug1.dat"));
    EXPECT_EQ(wugmake({"-o", "-", "quotes", "-", "oneliners.txt"}, "from standard input\n").out,
              read_file("wug1.dat"));
    // For -o the "-" means standard output, so no file of that name may appear.
    EXPECT_FALSE(fs::exists("-"));
}

// A name from the root of the drive is a name, not a Windows-style option.
// A datafile of some MiB is written to the file in pieces as it is made and
// held for standard output: the same bytes either way.
TEST_F(WugmakeFiles, WritesALargeDatafileInPieces) {
    std::string input;
    std::vector<Entry> entries;
    for (int i = 0; i < 30000; ++i) {
        // At most 61 bytes even with five digits, so no entry is wrapped and the expected datafile
        // is just the lines as they are.
        std::string line =
            "Entry " + std::to_string(i) + ", long enough to make a datafile of a MiB or more.";
        // Alternates the line ends, so they are also mixed wherever one block of the input ends
        // and the next begins.
        input += line + (i % 2 == 0 ? "\n" : "\r\n");
        entries.push_back({line});
    }
    write_file("lines", input);
    const Made made = wugmake({"-o", "wug1.dat", "lines"});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string want = multi(entries);
    // Guards the test itself: with a smaller datafile the writing in pieces might not take place
    // at all.
    ASSERT_GT(want.size(), std::size_t{1} << 20);
    EXPECT_EQ(read_file("wug1.dat"), want);
    EXPECT_EQ(wugmake({"lines"}).out, want);
    EXPECT_EQ(listing(), (std::vector<std::string>{"lines", "wug1.dat"}));
}

TEST_F(WugmakeFiles, TakesAnInputNamedFromTheRoot) {
    write_file("quotes", "from the root\n");
    // relative_path drops the root, and on Windows the drive letter too. With the slash put back,
    // the name starts at the root of the current drive, such as /Temp/quotes.
    std::string rooted = fs::absolute("quotes").relative_path().generic_string();
    rooted.insert(rooted.begin(), '/');
    const Made made = wugmake({rooted});
    if (on_windows && made.status == 1) {
        // Wine reads a name from the root as a path of its host, so there
        // only that it was taken as a name can be checked.
        EXPECT_NE(made.err.find(rooted + ": cannot be opened"), std::string::npos) << made.err;
        return;
    }
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, multi({{"from the root"}}));
}

TEST_F(WugmakeFiles, ReplacesAnOldDatafile) {
    // The old text is shorter than the new and no datafile. It must be gone entirely, not written
    // over in part or added to.
    write_file("wug1.dat", "old");
    write_file("quotes", "new\n");
    ASSERT_EQ(wugmake({"--output", "wug1.dat", "quotes"}).status, 0);
    EXPECT_EQ(read_file("wug1.dat"), multi({{"new"}}));
}

TEST_F(WugmakeFiles, LeavesTheOutputAsItWasOnAnyError) {
    write_file("good", "a\n%\nb\n");
    write_file("bad", "c\n\x1a");
    struct Case {
        std::string_view what;
        std::vector<std::string_view> inputs;
        std::string message;
    };
    // The good input is named first in each case, so its entries have been made before the fault
    // shows. That is when an output written too early would have been harmed.
    const Case cases[] = {
        {"an error in one input", {"good", "bad"}, "wugmake: bad:2:1: a Ctrl-Z"},
        {"an input that is not there", {"good", "missing"}, "wugmake: missing: cannot be opened"},
        // A folder does not open on Windows; elsewhere it fails at the first read.
        {"an input that is a folder",
         {"good", "."},
         on_windows ? "wugmake: .: cannot be opened" : "wugmake: .: cannot be read"},
    };
    for (const Case& c : cases) {
        // Set anew for each case, so a case that did harm it cannot spoil the next.
        write_file("wug1.dat", "old");
        std::vector<std::string_view> args = {"-o", "wug1.dat"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        const Made made = wugmake(args);
        EXPECT_EQ(made.status, 1) << c.what;
        EXPECT_NE(made.err.find(c.message), std::string::npos) << c.what << "\n" << made.err;
        EXPECT_EQ(read_file("wug1.dat"), "old") << c.what;
        // The folder must hold just the three files: a run that fails has to remove whatever it
        // made on the way.
        EXPECT_EQ(listing(), (std::vector<std::string>{"bad", "good", "wug1.dat"})) << c.what;
    }
}

// --leave-out-tall leaves out just the WUGs wugcheck finds taller than a
// screen among the header and footer beside the datafile, each named with
// the rows wugcheck gives it, and keeps the rest as they were.
TEST_F(WugmakeFiles, LeavesOutWhatWugcheckFindsTooTall) {
    // Eleven entries from 14 to 24 rows, so wherever the limit lies between the two ends, there is
    // an entry just below it and one just above.
    std::vector<Entry> entries;
    for (std::size_t rows = 14; rows <= 24; ++rows) {
        Entry entry;
        for (std::size_t i = 1; i <= rows; ++i) entry.push_back("row " + std::to_string(i));
        entries.push_back(entry);
    }
    // A clear screen starts the count again; a line of 79 columns takes one
    // row of the 80.
    Entry cleared(30, "before");
    // Has 31 lines but only one row after the clear screen, so a count of plain lines would leave
    // it out wrongly.
    cleared.emplace_back("\001lafter");
    entries.push_back(cleared);
    Entry wide(15, "line");
    wide.emplace_back(std::string(79, 'x'));
    wide.emplace_back(std::string(79, 'y'));
    entries.push_back(wide);
    std::string collection;
    std::vector<std::uint64_t> first_lines;
    std::uint64_t line = 1;
    for (const Entry& entry : entries) {
        first_lines.push_back(line);
        for (const std::string& text : entry) collection += text + "\n";
        collection += "%\n";
        line += entry.size() + 1;
    }
    write_file("quotes", collection);
    // These names belong to datafile number 2. The run for number 1 finds no such files, so the
    // same entries meet two different limits.
    write_file("header2.wug", "Today's WUG\r\n\r\n");
    write_file("footer2.wug", "\r\n-- the sysop\r\n");

    for (const std::string_view number : {"1", "2"}) {
        const std::string datafile = "wug" + std::string(number) + ".dat";
        // First a datafile with every entry, for wugcheck to judge. The second run below then
        // replaces it under the same name, and so beside the same header and footer.
        const Made all = wugmake({"-o", datafile, "quotes"});
        ASSERT_EQ(all.status, 0) << all.err;
        ASSERT_EQ(read_file(datafile), multi(entries));
        StringSink check_out;
        StringSink check_err;
        const std::vector<std::string_view> check = {"wugcheck", datafile};
        (void)run_wugcheck(check, check_out, check_err);

        // What wugcheck warns of: "wugN.dat:LINE: warning: WUG K needs R rows on screen with ..."
        std::vector<Entry> kept;
        std::string notes;
        std::size_t tall = 0;
        std::size_t from = 0;
        for (std::size_t k = 1; k <= entries.size(); ++k) {
            // The word after the number keeps WUG 1 from matching the warning for WUG 10.
            const std::string needs = ": warning: WUG " + std::to_string(k) + " needs ";
            // Goes on from the last warning found, which relies on wugcheck naming the WUGs in
            // rising order.
            const std::size_t at = check_out.data.find(needs, from);
            if (at == std::string::npos) {
                // No warning means that the WUG fits, so it is expected in the new datafile.
                // Entries are numbered from 1 and the vector from 0.
                kept.push_back(entries[k - 1]);
                continue;
            }
            const std::size_t rows_at = at + needs.size();
            const std::size_t end = check_out.data.find('\n', rows_at);
            // The rest of the note is copied from wugcheck's own line, from the number of rows to
            // the line's end, so the two programs must agree in rows and in wording.
            notes += "wugmake: quotes:" + std::to_string(first_lines[k - 1]) + ": entry left out: it needs " +
                     check_out.data.substr(rows_at, end - rows_at) + "\n";
            ++tall;
            from = end;
        }
        // If the entries all fitted, or nearly all were too tall, the comparison would prove
        // little. Both sides must hold more than one.
        ASSERT_GT(tall, 1u) << check_out.data;
        ASSERT_GT(kept.size(), 1u) << check_out.data;

        const Made fit = wugmake({"--leave-out-tall", "-o", datafile, "quotes"});
        EXPECT_EQ(fit.status, 0) << fit.err;
        EXPECT_EQ(read_file(datafile), multi(kept)) << number;
        // The entries left out still count as read, and are given with the WUGs written, not as
        // empty ones.
        EXPECT_EQ(fit.err, notes + "wugmake: " + std::to_string(entries.size()) + " entries read, " +
                               std::to_string(kept.size()) + " WUGs written (" + std::to_string(tall) +
                               " taller than a screen, left out), 0 lines wrapped, 0 characters replaced\n")
            << number;
    }

    // Surroundings that leave no room for any WUG: an error before any input
    // is read, and the old datafile kept.
    write_file("header3.wug", repeat("header line\r\n", 30));
    write_file("footer3.wug", "");
    write_file("wug3.dat", "old");
    // The 30 header lines, 4 rows for the banner and the credit line, and at least 1 row of text
    // make 35. The empty footer adds none. As this holds for any entry, there is one message
    // instead of one for each.
    const Made none = wugmake({"--leave-out-tall", "-o", "wug3.dat", "quotes"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(
        none.err,
        "wugmake: every entry would need at least 35 rows on screen with the banner, header3.wug, "
        "footer3.wug and the credit line, more than the 24 of a screen: --leave-out-tall would leave out "
        "every one\nwugmake: nothing written\n");
    EXPECT_EQ(read_file("wug3.dat"), "old");

    // Every entry left out is said as that, not as no entries at all.
    const Made all_tall = wugmake({"--leave-out-tall"}, repeat("row\n", 30) + "%\n" + repeat("row\n", 40));
    EXPECT_EQ(all_tall.status, 1);
    EXPECT_EQ(all_tall.out, "");
    EXPECT_EQ(
        all_tall.err,
        "wugmake: standard input:1: entry left out: it needs 34 rows on screen with the banner and the "
        "credit "
        "line, more than the 24 of a screen\n"
        "wugmake: standard input:32: entry left out: it needs 44 rows on screen with the banner and the "
        "credit line, more than the 24 of a screen\n"
        "wugmake: every entry was left out as taller than a screen\nwugmake: nothing written\n");
}

TEST_F(WugmakeFiles, ReadsEveryInputForItsErrors) {
    // The length 6 is given because a plain literal would end at the zero byte. The 1000 lines
    // before it are 5000 bytes, so the zero byte lies past the part that decides whether the file
    // is text.
    write_file("one", past_the_head + std::string("a\0b\n%\n", 6));
    write_file("two", "c\n%\n\x1a");
    // The fault in the first input must not keep the second from being read: one run names both,
    // and only then says that nothing was written.
    const Made made = wugmake({"-o", "wug1.dat", "one", "two"});
    EXPECT_EQ(made.status, 1);
    EXPECT_EQ(made.err,
              "wugmake: one:1001:2: a zero byte, which no datafile line can hold\n"
              "wugmake: two:3:1: a Ctrl-Z, where a datafile's text would end\n"
              "wugmake: nothing written\n");
    EXPECT_FALSE(fs::exists("wug1.dat"));
}

// The reason is the system's, for the call that failed.
TEST_F(WugmakeFiles, SaysWhyTheOutputCannotBeCreated) {
    write_file("quotes", "a\n");
    fs::create_directory("folder");
    struct Case {
        std::string_view output;
        int error;
    };
    // A missing folder on the way and a folder in the file's place. Each must give its own reason,
    // not a common one.
    std::vector<Case> cases = {{"missing/wug1.dat", ENOENT}, {"folder", EISDIR}};
    std::vector<std::string> names = {"folder", "quotes"};
    // Root writes anywhere, and Windows has no such permission bits.
    if (!on_windows && !test::running_as_root()) {
        fs::create_directory("locked");
        // Its owner may list and enter the folder but not create a file in it, which is the case
        // of a refused permission.
        fs::permissions("locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({"locked/wug1.dat", EACCES});
        names = {"folder", "locked", "quotes"};
    }
    for (const Case& c : cases) {
        const Made made = wugmake({"-o", c.output, "quotes"});
        EXPECT_EQ(made.status, 1) << c.output;
        // Takes the system's own wording for the error number, so the test does not depend on how
        // a platform phrases it.
        EXPECT_EQ(made.err, "wugmake: " + std::string(c.output) +
                                ": cannot be created: " + std::strerror(c.error) + "\n");
    }
    // None of the failed attempts may leave a file behind, under the output's name or another.
    EXPECT_EQ(listing(), names);
}

// The header strfile writes for a collection of two entries, and the offsets
// after it.
const std::string fortune_index(
    "\0\0\0\x02\0\0\0\x02\0\0\0\x05\0\0\0\x02\0\0\0\0%\0\0\0\0\0\0\0\0\0\0\x04\0\0\0\x08", 36);

// `wugmake /usr/share/games/fortunes/*` names every collection's index file
// too: those, and anything else that is not text, are passed over with a note.
TEST_F(WugmakeFiles, SkipsWhatIsNotText) {
    write_file("quotes", "a\n%\nb\n");
    const std::string summary =
        "wugmake: 2 entries read, 2 WUGs written, 0 lines wrapped, 0 characters replaced\n";
    const std::string binary = ": skipped: not text (a zero byte in its first 4096 bytes)\n";
    struct Case {
        std::string_view what;
        std::string name;
        std::string bytes;
        std::string note;
    };
    // The "picture" case has its only zero byte as byte 4096, the last that is looked at. The
    // UTF-16 text needs its length of 8 given, since every second byte of its text is zero.
    const Case cases[] = {
        {"a fortune index", "quotes.dat", fortune_index,
         "wugmake: quotes.dat: skipped: a fortune index file, not text (leave out *.dat; the quotes are in "
         "the "
         "file without .dat)\n"},
        {"a zero byte at the end of the first 4096 bytes", "picture",
         std::string(4095, 'x') + std::string(1, '\0'), "wugmake: picture" + binary},
        {"UTF-16", "utf16.txt", std::string("\xff\xfeh\0i\0\n\0", 8), "wugmake: utf16.txt" + binary},
    };
    for (const Case& c : cases) {
        write_file(c.name, c.bytes);
        // The good input beside it makes the run succeed: passing over a file gives a note, while
        // the status stays 0 and the summary counts only what was read.
        const Made made = wugmake({"-o", "wug1.dat", "quotes", c.name});
        EXPECT_EQ(made.status, 0) << c.what << "\n" << made.err;
        EXPECT_EQ(read_file("wug1.dat"), multi({{"a"}, {"b"}})) << c.what;
        EXPECT_EQ(made.err, c.note + summary) << c.what;
    }

    // Past those bytes, a zero byte is an error in the text, with its place.
    write_file("late", std::string(4096, 'x') + std::string(1, '\0'));
    // One byte further on than the "picture" case, at 4097, the same zero byte is a fault of the
    // text and stops the run with status 1.
    const Made late = wugmake({"quotes", "late"});
    EXPECT_EQ(late.status, 1);
    EXPECT_EQ(
        late.err,
        "wugmake: late:1:4097: a zero byte, which no datafile line can hold\nwugmake: nothing written\n");

    // Standard input too; with nothing else, there are no entries.
    const Made piped = wugmake({}, fortune_index);
    // Passing over the only input is no error in itself. The status is 1 because no entries are
    // left, and both are said.
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.out, "");
    EXPECT_EQ(piped.err,
              "wugmake: standard input: skipped: a fortune index file, not text (leave out *.dat; the quotes "
              "are in "
              "the file without .dat)\nwugmake: no entries in the input\nwugmake: nothing written\n");
}

// Debian installs each collection as NAME and as NAME.u8 in UTF-8: of the
// two, the one in the inputs' encoding is read.
TEST_F(WugmakeFiles, ReadsOneOfACollectionsTwoFiles) {
    // The byte E9 alone is not valid UTF-8, so reading this file by mistake in the first run would
    // give "caf?" and not the expected byte.
    write_file("quotes", "caf\xe9\n");
    write_file("quotes.u8", "caf\u00e9\n");
    write_file("quotes.dat", fortune_index);
    const std::string summary =
        "wugmake: 1 entry read, 1 WUG written, 0 lines wrapped, 0 characters replaced\n";

    const Made utf8 = wugmake({"-o", "wug1.dat", "quotes", "quotes.dat", "quotes.u8"});
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_EQ(read_file("wug1.dat"), multi({{"caf\x82"}}));
    // The note on the pair comes before the one on the index file, although the .u8 name is last:
    // the names are compared before any file is read.
    EXPECT_EQ(utf8.err,
              "wugmake: quotes left out: quotes.u8 holds the same quotes in UTF-8 and is read instead\n"
              "wugmake: quotes.dat: skipped: a fortune index file, not text (leave out *.dat; the quotes are "
              "in the "
              "file without .dat)\n" +
                  summary);

    // The two names are in the other order here, so the choice must follow the encoding and not
    // which one comes first. The byte E9 stays as it is.
    const Made cp437 = wugmake({"--encoding", "cp437", "quotes.u8", "quotes"});
    EXPECT_EQ(cp437.status, 0) << cp437.err;
    EXPECT_EQ(cp437.out, multi({{"caf\xe9"}}));
    EXPECT_EQ(
        cp437.err,
        "wugmake: quotes.u8 left out: it holds the quotes of quotes in UTF-8; quotes is read instead, as "
        "--encoding cp437 asks\n" +
            summary);

    // Either named alone is read as any other input.
    const Made alone = wugmake({"quotes.u8"});
    EXPECT_EQ(alone.out, multi({{"caf\x82"}}));
    // No note this time: one file of a pair is left out only when the other is named as well, not
    // when it merely lies in the folder.
    EXPECT_EQ(alone.err, summary);
}

// A datafile made before goes into a new one WUG for WUG.
TEST_F(WugmakeFiles, AddsToADatafileMadeBefore) {
    write_file("quotes", "first\n%\nsecond\n");
    ASSERT_EQ(wugmake({"-o", "wug1.dat", "quotes"}).status, 0);
    write_file("more", "third\n");
    // The output is also the first input, so the old datafile must not be emptied or replaced
    // until it has been read to its end.
    const Made made = wugmake({"-o", "wug1.dat", "wug1.dat", "more"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(read_file("wug1.dat"), multi({{"first"}, {"second"}, {"third"}}));
    // Three entries, so the old datafile counted as its two WUGs and not as lines of a count,
    // separators and text.
    EXPECT_EQ(made.err, "wugmake: 3 entries read, 3 WUGs written, 0 lines wrapped, 0 characters replaced\n");
}

// An escape sequence in a name must not reach the sysop's terminal: its
// control bytes are shown as ?.
TEST_F(WugmakeFiles, ShowsControlBytesInNamesVisibly) {
    write_file("quotes", "a\n");
    struct Case {
        std::string_view what;
        std::vector<std::string_view> args;
        std::string message;
    };
    // One ? stands for one control character, not for one byte: the C1 control written in UTF-8 as
    // C2 9B gives a single ?. The literals are split after \x9b because the 2 after it would be
    // read as another hex digit.
    std::vector<Case> cases = {
        {"an input that cannot be opened", {"missing\x1b[2J\a"}, "wugmake: missing?[2J?: cannot be opened"},
        {"an -o that cannot be created",
         {"-o", "missing\x1b[2J\a/wug1.dat", "quotes"},
         "wugmake: missing?[2J?/wug1.dat: cannot be created"},
        {"C1 controls, raw and in UTF-8",
         {"missing\x9b"
          "2J\xc2\x9b"
          "2J"},
         "wugmake: missing?2J?2J: cannot be opened"},
        {"an option's value", {"--from", "x\x1b[2J\xc2\x9b", "quotes"}, "wugmake: --from: x?[2J? not in"},
    };
    // Windows takes no control byte in a file name.
    if (!on_windows) {
        write_file("bad\x1b[2J\a", "b\n\x1a");
        cases.push_back({"an input with an error", {"bad\x1b[2J\a"}, "wugmake: bad?[2J?:2:1: a Ctrl-Z"});
    }
    for (const Case& c : cases) {
        const Made made = wugmake(c.args);
        // A bad value of an option is a usage error, so that case ends with 2 and the others with
        // 1.
        EXPECT_EQ(made.status, c.args[0] == "--from" ? 2 : 1) << c.what;
        EXPECT_EQ(made.out, "") << c.what;
        EXPECT_TRUE(made.err.starts_with(c.message)) << c.what << "\n" << made.err;
        // Looks through all the output, not only the start, as the name could be repeated in a
        // later line.
        EXPECT_EQ(made.err.find_first_of("\x1b\a\x9b"), std::string::npos) << c.what << "\n" << made.err;
    }
}

TEST_F(WugmakeFiles, DecidesTheFormatOfEachInput) {
    // The same kind of text is read in two ways: with a % line, a and b are one entry; without
    // one, d and e are two. What was decided for the first input must not carry over to the
    // second.
    write_file("percent", "a\nb\n%\nc\n");
    write_file("lines", "d\ne\n");
    write_file("late", std::string(200000, 'x') + "\n%\nf\n");  // the % line past the first block
    const std::vector<Entry> want = {{"a", "b"}, {"c"}, {"d"}, {"e"}};
    EXPECT_EQ(wugmake({"percent", "lines"}).out, multi(want));
    const Made late = wugmake({"late"});
    EXPECT_EQ(late.status, 0);
    // A count of 2 shows that the late % line was found in time. Read as lines, the input would
    // give three entries, one of them the % itself.
    EXPECT_TRUE(late.out.starts_with("    2\r\n;\r\n" + std::string(79, 'x') + "\r\n")) << late.err;
    // From standard input, held until the first % line and then read again.
    EXPECT_EQ(wugmake({}, read_file("late")).out, late.out);
}

// --- Round trip on real collections nobody here wrote: Debian's
// fortunes-min. vornwug must draw each entry as exactly its text after the
// rules the man page gives, and wugsum and the count line must agree.

// The rules written out the simple way for ASCII text, apart from the
// program's own streaming code.
std::vector<std::string> reference_wrap(const std::string& text, std::size_t columns) {
    std::string line;  // TABs expanded, trailing spaces dropped
    for (const char c : text) {
        if (c == '\t') {
            // Fills up to the next multiple of 8: after 3 characters it adds 5 blanks, and at a
            // multiple of 8 it adds a full 8. The length serves as the column because the text is
            // taken to be ASCII without Ctrl-A codes.
            line.append(8 - line.size() % 8, ' ');
        } else {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    struct Word {
        std::size_t gap;  // the spaces before it: for the first, the indentation
        std::string text;
    };
    std::vector<Word> words;
    for (std::size_t i = 0; i < line.size();) {
        // A word is always found here. Trailing spaces are gone, so any spaces still ahead are
        // followed by a word.
        const std::size_t start = line.find_first_not_of(' ', i);
        // For the last word find gives npos, and min turns it into the end of the line.
        const std::size_t end = std::min(line.find(' ', start), line.size());
        words.push_back({start - i, line.substr(start, end - start)});
        i = end;
    }
    // The blank that keeps a line of text from being read as a separator.
    const auto lead = [](const std::string& s) { return s[0] == ';' || s[0] == '*' ? std::string(" ") : ""; };
    std::vector<std::string> out;
    std::string current;
    // True until the first line is finished or its indentation is given up. Only then do spaces at
    // the start of a line count.
    bool first = true;
    for (Word w : words) {
        // Tries the same word until it is placed. Each failed try finishes the current line, drops
        // the indentation or cuts a piece off the word, so the loop comes to an end.
        for (;;) {
            const std::size_t gap = current.empty() && !first ? 0 : w.gap;
            // The protecting blank is added only at the start of a line and only without
            // indentation, since an indented mark has a blank before it already.
            const std::string candidate =
                current + (gap == 0 && current.empty() ? lead(w.text) : "") + std::string(gap, ' ') + w.text;
            if (candidate.size() <= std::min<std::size_t>(columns, 79)) {
                current = candidate;
                break;
            }
            if (!current.empty()) {
                // The word does not fit after what is there, so the line is finished and the word
                // tried again at the start of a new one, where its gap no longer counts.
                out.push_back(current);
                current.clear();
                first = false;
            } else if (gap > 0) {
                // An indented word too long for the first line is tried once more without its
                // indentation: 4 blanks and 77 letters make 81 and do not fit, while the 77 alone
                // do.
                w.gap = 0;
                first = false;
            } else {
                // Only a word too long for a whole line gets here. 100 letters give 79 and leave
                // 21; a word beginning with ; gives 78 of its own after the blank. What is left is
                // tested again, so it may get a blank of its own.
                const std::size_t room = std::min<std::size_t>(columns, 79) - lead(w.text).size();
                out.push_back(lead(w.text) + w.text.substr(0, room));
                w.text = w.text.substr(room);
                first = false;
            }
        }
    }
    // The last line is still open when the words run out. For a line of nothing but spaces this
    // would be an empty piece, so the caller handles blank lines first.
    out.push_back(current);
    return out;
}

// True for an empty line too. A CR would not count as blank, so it has to be taken off before.
bool blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// The entries of a collection with % lines, as the man page describes them.
std::vector<std::string> reference_entries(const std::string& text, std::size_t& wrapped) {
    // One entry is open from the start, so text before the first % line has a place to go.
    std::vector<std::vector<std::string>> raw(1);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may lack its newline; start then moves past the end and stops the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with('%') && blank(line.substr(1))) {
            // A % at the end of the text opens an entry that gets no lines. It is dropped below
            // like any other empty one.
            raw.emplace_back();
        } else {
            raw.back().push_back(line);
        }
        start = end + 1;
    }
    std::vector<std::string> entries;
    for (std::vector<std::string>& lines : raw) {
        while (!lines.empty() && blank(lines.back())) lines.pop_back();
        std::size_t first = 0;
        while (first < lines.size() && blank(lines[first])) ++first;
        // Entries with nothing but blank lines are not returned, so the number of entries is also
        // the number of WUGs expected.
        if (first == lines.size()) continue;
        std::string entry;
        for (std::size_t i = first; i < lines.size(); ++i) {
            if (blank(lines[i])) {
                // A blank line inside an entry is kept as an empty line, whatever spaces or TABs
                // it held.
                entry += "\r\n";
                continue;
            }
            const std::vector<std::string> pieces = reference_wrap(lines[i], 79);
            // Counts lines and not breaks, as the program's summary does. The number is added to,
            // so the caller must start it at 0.
            if (pieces.size() > 1) ++wrapped;
            for (const std::string& piece : pieces) entry += piece + "\r\n";
        }
        entries.push_back(entry);
    }
    return entries;
}

// What vornwug is expected to write for one WUG. It has no place for a header or footer, so it
// holds only while header1.wug and footer1.wug are empty, as the round trip makes them.
std::string display_of(const std::string& entry) {
    return test::crlf(display::frame::banner) + "\001h\001b" + entry + "\001n" +
           test::crlf(display::frame::credit);
}

class WugmakeRoundTrip : public test::InTempDir {};

TEST_F(WugmakeRoundTrip, FortunesMinReadsBackEntryByEntry) {
    // The variable names another folder for the collections, for machines that keep them
    // elsewhere.
    const char* from_environment = std::getenv("WUG_FORTUNES_DIR");
    const fs::path collections = from_environment != nullptr ? from_environment : "/usr/share/games/fortunes";
    const std::vector<std::string> names = {"fortunes", "literature", "riddles"};
    for (const std::string& name : names) {
        // Looks for all three before any is read. A machine without them skips the whole test
        // instead of failing it.
        if (!fs::is_regular_file(collections / name)) {
            GTEST_SKIP() << "Debian's fortunes-min is not installed (no " << (collections / name).string()
                         << "); CI installs it";
        }
    }
    write_file("header1.wug", "");
    write_file("footer1.wug", "");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string source = (collections / name).string();
        const Made made = wugmake({"-o", "wug1.dat", source});
        ASSERT_EQ(made.status, 0) << made.err;
        std::size_t wrapped = 0;
        // Works on the same source file but shares no wrapping code with the program, so a fault
        // in one does not hide in the other.
        const std::vector<std::string> entries = reference_entries(read_file(source), wrapped);
        const std::string n = std::to_string(entries.size());
        // Requires the two counts of wrapped lines to be equal, no entry to be skipped as empty,
        // and the collections to need no replaced characters.
        EXPECT_EQ(made.err, "wugmake: " + n + " entries read, " + n + " WUGs written, " +
                                std::to_string(wrapped) + (wrapped == 1 ? " line" : " lines") +
                                " wrapped, 0 characters replaced\n");
        std::cout << name << ": " << entries.size() << " entries, " << wrapped << " lines wrapped, "
                  << "0 characters replaced\n";
        ::testing::Test::RecordProperty(name, made.err);

        // Every line one chunk and within the screen.
        const std::string data = read_file("wug1.dat");
        for (std::size_t start = 0; start < data.size();) {
            const std::size_t end = data.find("\r\n", start);
            // Each line must end in CR LF, the last one too; without this check the loop could not
            // go on from there.
            ASSERT_NE(end, std::string::npos);
            const std::string line = data.substr(start, end - start);
            // Checks bytes and columns apart from each other, since either limit could be broken
            // alone.
            EXPECT_LE(line.size(), 79u) << line;
            EXPECT_LE(display::visible_width(line), 79u) << line;
            start = end + 2;
        }

        // Read back by wugmake itself, the datafile is itself again.
        EXPECT_EQ(wugmake({"wug1.dat"}).out, data);

        // The count token and wugsum's total are the number of entries.
        StdioFile file = StdioFile::open_read("wug1.dat");
        TextReader reader(file);
        const std::int16_t count = reader.read_count_token().value;
        // Widens the size to a signed type, as comparing it unsigned with the signed count would
        // mix signs.
        EXPECT_EQ(count, static_cast<std::int64_t>(entries.size()));
        StringSink console;
        const std::vector<std::string_view> sum = {"wugsum", "wug1.dat"};
        // wugsum works out its total by itself, so it vouches for the separators as well as for
        // the count line.
        EXPECT_EQ(run_wugsum(sum, console), 0);
        EXPECT_EQ(console.data, "\r\n\r\n\r\nThere is a total of " + n + " WUGs in wug1.dat\r\n\r\n\r\n");

        // wugcheck finds no error and counts the entries too.
        StringSink check_out;
        StringSink check_err;
        const std::vector<std::string_view> check = {"wugcheck", "--type", "2", "wug1.dat"};
        EXPECT_EQ(run_wugcheck(check, check_out, check_err), 0) << check_out.data << check_err.data;
        EXPECT_EQ(check_out.data.find(": error: "), std::string::npos) << check_out.data;
        // wugcheck gives both the number of WUGs it found and the one the count line says, and
        // here the two must be equal.
        EXPECT_TRUE(
            check_out.data.ends_with("wug1.dat: multi-line, " + n + " WUGs, the count line says " + n + "\n"))
            << check_out.data;

        // vornwug draws entry k as entry k, for every k.
        const std::map<std::int32_t, std::int64_t> clocks = clocks_for(count);
        for (std::size_t k = 1; k <= entries.size(); ++k) {
            const auto clock = clocks.find(static_cast<std::int32_t>(k));
            // The clock is what makes vornwug draw a given entry. If none were known for some k,
            // that entry would go untested, so this stops the test.
            ASSERT_NE(clock, clocks.end()) << "no clock draws entry " << k;
            StringSink vornwug_console;
            const std::vector<std::string_view> args = {"vornwug", "out.msg", "2", "1"};
            // The clock is passed in as an argument, so the draw can be repeated and does not hang
            // on the time of the run.
            ASSERT_EQ(run_vornwug(args, clock->second, vornwug_console), 0);
            // Compares the whole message byte by byte. A separator counted wrongly would shift
            // each later entry, so the test stops at the first that differs.
            ASSERT_EQ(read_file("out.msg"), display_of(entries[k - 1])) << "entry " << k;
        }
    }
}

}  // namespace
}  // namespace wug
