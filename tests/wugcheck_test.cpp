/*
 * Runs wugcheck inside the test process on small files written to a temporary folder, and compares
 * its printed findings, exit status and the files it leaves with exact expected text. The strings
 * and builders at the top make up the wording that the case tables share, so a change in a message
 * is made in one place for many cases. Tables give a file's bytes and what is to be said of them;
 * a loop writes the file, runs the check and compares. Other tests hold wugcheck's counts against
 * what wugsum, vornwug and wugmake do with the same file, and the last three drive the readers
 * under it directly with listed or generated bytes, against a plain recomputation or expected
 * values.
 */
#include "wugcheck/wugcheck.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "datafile/decimal.h"
#include "datafile/text_reader.h"
#include "display/frame.h"
#include "display/line_width.h"
#include "display/parser.h"
#include "draws.h"
#include "reading_rules.h"
#include "support.h"
#include "temp_dir.h"
#include "vornwug/selection.h"
#include "vornwug/vornwug.h"
#include "wug/version.h"
#include "wugcheck/file_walk.h"
#include "wugmake/wugmake.h"
#include "wugsum/wugsum.h"

namespace wug {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test::clock_for;
using test::on_windows;
using test::Outcome;
using test::read_file;
using test::running_as_root;
using test::StringSink;
using test::write_file;

// The arguments are views, so the strings behind them must outlive the call; the result holds the
// status and what went to each of the two outputs. The program's name is not part of args here,
// whereas the tests that call run_wugcheck, run_wugsum or run_vornwug themselves put it first in
// the list.
Outcome wugcheck(std::vector<std::string_view> args) {
    return test::run_in_process("wugcheck", std::move(args),
                                [](auto all, auto& out, auto& err) { return run_wugcheck(all, out, err); });
}

// Ends each finding in which the count comes to 0, whether the file is empty, has no number first,
// or has a number whose low 16 bits are 0, such as 65536. The quoted error says wug.dat, without
// the datafile's number.
const std::string refusal = "vornwug stops with \"ERROR! No WUGs in wug.dat\"";
// Expected once for a line, however many such CRs it holds: the file with Mac line ends is one
// line of 6 CRs to the reader and gets this text once.
const std::string lone_cr =
    "a lone CR (a CR without LF) does not end a line: it is copied as it is, and on screen it goes back to "
    "the "
    "start of the line";
const std::string no_separator =
    "the file looks single-line: it has no separator line (; or *); check it with --type 1";
// The number is of all separator lines, the closing one included, so a file of 2 WUGs built by
// multi() has 3. Read with --type 1 the same file holds 5 WUGs: 3 separators and 2 lines of text.
std::string looks_multi_line(int separators) {
    return "the file looks multi-line: it opens and closes with a separator line (; or *), and most of its " +
           std::to_string(separators) +
           " separator lines are followed by text, but --type 1 shows each separator line as a WUG; check it "
           "with --type 2";
}
// Stands where the finding on rows otherwise names header1.wug and footer1.wug; with neither file
// there, the rows are made up by the banner, the credit line and the WUG alone.
const std::string no_surroundings =
    "the banner and the credit line (no header1.wug or footer1.wug beside it)";

// What is said of a header or footer missing beside wug1.dat.
std::string missing_beside(std::string_view name, std::string_view word) {
    // The file is named with its number, header1.wug, while the error quoted from vornwug has the
    // bare word, header.wug; hence two parameters. The bell at the end of that error is expected
    // in its visible form, ^G.
    return "vornwug reads " + std::string(name) +
           " from the folder it runs in, and there is none beside this datafile: every run for it stops with "
           "\"ERROR! Opening " +
           std::string(word) + ".wug^G\" and leaves the display file as it was";
}

// What the count error goes on to say when --fix-count would mend it.
std::string fix_puts(int wugs) {
    // Begins with a semicolon because it is appended to a finished count error. It is left off
    // where no mending is offered: with --fix-count already given, with a layout the file does not
    // look like, and with no WUGs to count.
    return "; wugcheck --fix-count puts " + std::to_string(wugs) + " in its place";
}
// For a file whose first word is no number: there is nothing to replace, so a whole line goes in
// front. The file with a byte order mark gets neither this nor fix_puts(), since its finding sends
// the user to wugmake instead.
std::string fix_inserts(int wugs) {
    return "; wugcheck --fix-count puts the count line " + std::to_string(wugs) + " in front";
}

// The smallest width reported is 81. The cases count columns on screen, not bytes: codes take
// none, a TAB takes several, and an @-code takes the width of what the BBS prints for it.
std::string wide(int columns) {
    return "this line is " + std::to_string(columns) +
           " columns wide on screen, more than 80: it wraps on an 80-column screen";
}

// A multi-line datafile with the count right: a separator line before each
// WUG and one after the last.
std::string multi(const std::vector<std::string>& wugs, std::string_view count = "") {
    std::string text = (count.empty() ? std::to_string(wugs.size()) : std::string(count)) + "\r\n";
    for (const std::string& wug : wugs) text += ";\r\n" + wug;
    return text + ";\r\n";
}

// The record an art editor appends after a Ctrl-Z: 128 bytes from
// "SAUCE00", with the number of comment lines before it at byte 104.
std::string sauce_record(std::string_view title, std::string_view author, unsigned char comments) {
    // A title may have up to 35 characters and an author up to 20: beyond that the padding length,
    // an unsigned subtraction, would wrap round to a huge number.
    std::string record = "SAUCE00";
    record += std::string(title) + std::string(35 - title.size(), ' ');
    record += std::string(author) + std::string(20 - author.size(), ' ');
    record += std::string(20, ' ') + "20261225";
    // The fields so far take 7 + 35 + 20 + 20 + 8 = 90 bytes; these 14 zero bytes bring the record
    // to 104, where the number of comment lines must stand. Changing the length of a field above
    // without this one moves that byte.
    record += std::string(4 + 1 + 1 + 8, '\0');
    record += static_cast<char>(comments);
    // Pads the 105 bytes written so far with 23 zeros. The length matters because the record is
    // the last 128 bytes of the file, and the comment lines, 64 bytes each, lie before it.
    record += std::string(128 - record.size(), '\0');
    return record;
}

// The tests use bare file names, so they depend on the base class having made the temporary folder
// the current one. The folder lasts for a whole test, not for one case of its table: a loop over
// cases calls clear() first, or overwrites the same names each time.
class WugcheckRun : public test::InTempDir {
  protected:
    // The header and footer vornwug reads with a datafile named wugN.dat,
    // empty, so that their absence is no finding.
    static void write_beside(const std::string& datafile) {
        // The names come from the same functions that the display code uses, so the test and the
        // programs agree on which header belongs to which datafile. A name without a number gets
        // nothing written beside it.
        const std::optional<std::string> number = display::frame::number_of(datafile);
        if (!number) return;
        const display::frame::Names names = display::frame::names_for(*number);
        write_file(names.header, "");
        write_file(names.footer, "");
    }

    // Deletes whatever is in the current folder, subfolders included, so it may run only while
    // that is the fixture's own. Without it a header1.wug left by one case would hide the
    // missing-header error that the next one expects.
    void clear() {
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    }
};

// One finding a file, or the few that come together, each with its line and
// severity, and nothing else.
TEST_F(WugcheckRun, ReportsEachFindingOnItsLine) {
    // One line of output: the loop below prints it as the file's name, the line, the severity and
    // the text, parted by colons. The severity also decides the expected exit status.
    struct Finding {
        std::uint64_t line;
        std::string_view severity;
        std::string text;
    };
    // The defaults describe the usual case: the layout guessed, the datafile called wug1.dat, and
    // an empty header and footer beside it. A case that checks a header or footer as such puts its
    // bytes in data and its name in name; the header and footer fields are then not used.
    struct Case {
        std::string_view what;
        std::string data;
        std::vector<Finding> findings;
        std::string_view type = "";
        std::string name = "wug1.dat";
        std::string header = "";
        std::string footer = "";
        // Only the header and footer given beside the datafile (else both are
        // written, empty when not given).
        bool alone = false;
    };
    // The programs read at most 80 characters at a time, counting the line end as one, so 79 is
    // the longest line that fits. With 80 the first piece is full before the line end, which
    // becomes a piece of its own: in a single-line file this one line is WUGs 1 and 2.
    const std::string x80(80, 'x');
    // Splits into pieces of 80 and 20 characters. After the line "short", which is WUG 1, they
    // become WUGs 2 and 3. Behind "2 " on the count line, the space and these make 101 characters:
    // 80 are passed over with the count and the other 21 are read as WUG 1.
    const std::string x100(100, 'x');
    // One character added to these 79 fills a piece, so that the character after it, number 81 of
    // the line, begins the next one. In a79 + "x;rest" that is the semicolon, which then counts as
    // a separator; ";" + a79 is a separator line whose line end is read apart.
    const std::string a79(79, 'a');
    // The count in each file is the one its pieces give, unless the count itself is the subject,
    // so that no count error joins the expected findings. The line split at character 81, for
    // example, needs a count of 3: the text before the semicolon, the empty WUG after it, and B.
    const Case cases[] = {
        // The count line.
        {"empty file", "", {{1, "error", "the file is empty: " + refusal}}},
        {"blank file", " \r\n\r\n", {{1, "error", "the file holds nothing but blank space: " + refusal}}},
        {"no count line",
         "Call back soon\r\nA bug in the hand\r\n",
         {{1, "error",
           "there is no count line: the first word, \"Call\", is not a number, so " + refusal +
               " (the file holds 2 WUGs)" + fix_inserts(2)}}},
        {"no count line, after a blank line",
         "\r\n;\r\nA\r\n;\r\n",
         {{2, "error",
           "there is no count line: the first word, \";\", is not a number, so " + refusal +
               " (the file holds 1 WUG)" + fix_inserts(1)}}},
        {"count 0",
         multi({"A\r\n"}, "0"),
         {{1, "error", "the count is 0, so " + refusal + " (the file holds 1 WUG)" + fix_puts(1)}}},
        {"count 65536",
         multi({"A\r\n"}, "65536"),
         {{1, "error",
           "the count 65536 is read as 0 (counts are 16-bit numbers), so " + refusal +
               " (the file holds 1 WUG)" + fix_puts(1)}}},
        {"count too large",
         multi({"A\r\n", "B\r\n", "C\r\n", "D\r\n", "E\r\n"}, "8"),
         {{1, "error",
           "the count line says 8; the file holds 5 WUGs, so draws of WUGs 6 to 8 show nothing" +
               fix_puts(5)}}},
        {"count too small",
         multi({"A\r\n", "B\r\n", "C\r\n", "D\r\n", "E\r\n"}, "3"),
         {{1, "error",
           "the count line says 3; the file holds 5 WUGs, so WUGs 4 and 5 are never shown" + fix_puts(5)}}},
        {"count for a file of no WUGs",
         "6\r\nA\r\nB\r\n",
         {{1, "warning", no_separator},
          {1, "error", "the count line says 6; the file holds no WUGs, so every draw shows nothing"},
          {2, "warning", "the file has no separator line, so none of its text is ever shown (2 lines)"}},
         "2"},
        {"count 40000",
         multi({"A\r\n"}, "40000"),
         {{1, "error",
           "the count line says 40000, which vornwug reads as -25536 (counts are 16-bit numbers), so it "
           "draws "
           "from WUGs 1 to 25536; the file holds 1 WUG, so draws of WUGs 2 to 25536 show nothing" +
               fix_puts(1)}}},
        {"count 65537",
         multi({"A\r\n", "B\r\n"}, "65537"),
         {{1, "error",
           "the count line says 65537, which vornwug reads as 1 (counts are 16-bit numbers), so it always "
           "draws "
           "WUG 1; the file holds 2 WUGs, so WUG 2 is never shown" +
               fix_puts(2)}}},
        {"count on line 3",
         "\r\n\r\n9\r\n;\r\nA\r\n;\r\n",
         {{3, "error",
           "the count line says 9; the file holds 1 WUG, so draws of WUGs 2 to 9 show nothing" +
               fix_puts(1)}}},
        // Lines too long for a chunk.
        {"single-line, 100 characters",
         "3\r\nshort\r\n" + x100 + "\r\n",
         {{3, "error",
           "this line is 100 characters long, more than 79: read in pieces of 80 characters, it becomes WUGs "
           "2 "
           "and 3, the first without a line end"}}},
        {"single-line, 80 characters",
         "3\r\n" + x80 + "\r\nlast\r\n",
         {{2, "error",
           "this line is 80 characters long, more than 79: read in pieces of 80 characters, it becomes WUGs "
           "1 and "
           "2, the first without a line end"}}},
        {"single-line, long count line",
         "2 " + x100 + "\r\nA\r\n",
         {{1, "error",
           "the text after the count is 101 characters long: what follows its first 80 characters is read as "
           "WUG 1"}}},
        {"multi-line, piece with ; splits a WUG",
         "3\r\n;\r\n" + a79 + "x;rest\r\n;\r\nB\r\n;\r\n",
         {{3, "error",
           "character 81 of this line begins an 80-character piece with ';', which vornwug and wugsum read "
           "as a "
           "separator line: it splits WUG 1 in two"},
          {3, "warning", "WUG 2 is empty: a draw of it shows nothing"}}},
        {"multi-line, piece with * before the first separator",
         "1\r\n" + std::string(80, 'p') + "*x\r\nA\r\n;\r\n",
         {{2, "error",
           "character 81 of this line begins an 80-character piece with '*', which vornwug and wugsum read "
           "as a "
           "separator line: WUG 1 starts there, before the first separator line"},
          {2, "warning", "text before the first separator line is never shown (1 line)"}}},
        {"multi-line, piece with ; on a separator line",
         "2\r\n;" + a79 + ";\r\nB\r\n;\r\n",
         {{2, "error",
           "character 81 of this line begins an 80-character piece with ';', which vornwug and wugsum read "
           "as a "
           "separator line: WUG 2 starts there and WUG 1 is left empty"},
          {2, "warning", "WUG 1 is empty: a draw of it shows nothing"}}},
        {"multi-line, long separator line",
         "1\r\n;" + a79 + "shown\r\nA\r\n;\r\n",
         {{2, "error",
           "this separator line is longer than 80 characters: what follows its 80th character is shown at "
           "the top "
           "of WUG 1"}}},
        {"multi-line, separator line of 80 characters",
         "1\r\n;" + a79 + "\r\nA\r\n;\r\n",
         {{2, "error",
           "this separator line is 80 characters long: its line end is read apart and shows as a blank line "
           "at the "
           "top of WUG 1"}}},
        // Text that goes missing.
        {"Ctrl-Z with text after it",
         multi({"A\r\n", "B\r\n"}) + "\x1A"
                                     "C\r\nD\r\n",
         {{7, "error",
           "a Ctrl-Z here ends the text: the rest of this line and the line after it are never read"}}},
        {"Ctrl-Z before lines",
         "1\r\n;\r\nA\r\n;\r\n\x1A\r\n;\r\nB\r\n;\r\n",
         {{5, "error", "a Ctrl-Z here ends the text: the 3 lines after it are never read"}}},
        {"Ctrl-Z cuts the closing separator",
         "2\r\n;\r\nA\r\n;\r\nB\r\n\x1A;\r\n",
         {{5, "error",
           "the last WUG, WUG 2, has no closing separator line: wugsum counts 1 WUG where vornwug shows 2 "
           "WUGs"},
          {6, "error", "a Ctrl-Z here ends the text: the rest of this line is never read"}}},
        {"zero byte",
         "1\r\n;\r\nab\0cd\r\n;\r\n"s,
         {{3, "error",
           "a zero byte at character 3 cuts the text short: \"cd\" and the line end after it are never "
           "shown, so "
           "the next line runs on"}}},
        {"zero byte before the line end",
         "1\r\n;\r\nab\0\r\n;\r\n"s,
         {{3, "error",
           "a zero byte at character 3 cuts the text short: the line end after it is never shown, so the "
           "next "
           "line runs on"}}},
        {"zero byte before CP437 and a code",
         "1\r\n;\r\nA\0\xDB\001x\r\n;\r\n"s,
         {{3, "error",
           "a zero byte at character 2 cuts the text short: \"\xE2\x96\x88^Ax\" and the line end after it "
           "are never "
           "shown, so the next line runs on"}}},
        {"zero byte in a single-line WUG",
         "2\r\nok\r\nx\0yz\r\n"s,
         {{3, "error",
           "a zero byte at character 2 cuts the text short: \"yz\" and the line end after it are never "
           "shown, so "
           "the next line runs on"}}},
        {"no closing separator",
         "2\r\n;\r\nA\r\n;\r\nB\r\n",
         {{5, "error",
           "the last WUG, WUG 2, has no closing separator line: wugsum counts 1 WUG where vornwug shows 2 "
           "WUGs"}}},
        {"count line that wugsum reads apart",
         "2" + std::string(79, ' ') + ";x\r\n;\r\nA\r\n;\r\nB\r\n;\r\n",
         {{1, "error",
           "wugsum counts 3 WUGs where vornwug shows 2 WUGs: wugsum reads the count line as a line like any "
           "other"}}},
        // WUGs that show nothing.
        {"empty WUG",
         "2\r\n;\r\n;\r\nB\r\n;\r\n",
         {{2, "warning", "WUG 1 is empty: a draw of it shows nothing"}}},
        {"WUG of blank lines",
         "2\r\n;\r\nA\r\n;\r\n \r\n\r\n;\r\n",
         {{4, "warning", "WUG 2 is empty: a draw of it shows nothing"}}},
        {"blank line, single-line",
         "3\r\nA\r\n\r\nC\r\n",
         {{3, "warning", "blank line: WUG 2 is empty, so a draw of it shows nothing"}}},
        {"blank lines, single-line",
         "4\r\nA\r\n\r\n \t\r\nD\r\n",
         {{3, "warning", "2 blank lines: WUGs 2 and 3 are empty, so draws of them show nothing"}}},
        {"text before the first separator",
         "1\r\nhello\r\n\r\nthere\r\n;\r\nA\r\n;\r\n",
         {{2, "warning", "text before the first separator line is never shown (2 lines)"}}},
        // Bytes with effects of their own.
        {"lone CR", "1\r\n;\r\nA\rB\r\n;\r\n", {{3, "warning", lone_cr}}},
        {"lone CR before the count", "\r 1\r\n;\r\nA\r\n;\r\n", {{1, "warning", lone_cr}}},
        {"lone CR at the end", "1\r\n;\r\nA\r\n;\r\n\r", {{5, "warning", lone_cr}}},
        {"mixed line ends",
         "2\r\n;\r\nA\n;\r\nB\r\n;\r\n",
         {{3, "warning",
           "mixed line ends: this line ends in LF alone, line 1 in CR LF (CR LF on 5 lines, LF alone on "
           "1)"}}},
        {"mixed line ends, LF first",
         "1\n;\nA\r\n;\n",
         {{3, "warning",
           "mixed line ends: this line ends in CR LF, line 1 in LF alone (CR LF on 1 line, LF alone on 3)"}}},
        {"wide line of tabs",
         [] {
             // Each TAB and x after the first ends 8 columns further on: 9, 17 and so on to 73
             // after the ninth pair. The tenth TAB would go to 80 but halts at 79, so its x fills
             // column 80 and the y makes 81.
             std::string line;
             // A TAB stops at the last column: the y after it wraps.
             for (int i = 0; i < 10; ++i) line += "\tx";
             return "1\r\n;\r\n" + line + "y\r\n;\r\n";
         }(),
         {{3, "warning", wide(81)}}},
        {"a cursor right stops at the last column: the line does not wrap",
         "1\r\n;\r\nA\001\xFF"
         "B\r\n;\r\n",
         {}},
        {"unknown Ctrl-A code",
         "1\r\n;\r\nA\001=B\r\n;\r\n",
         {{3, "warning", "unknown Ctrl-A code \"=\" at character 2: the BBS shows nothing for it"}}},
        {"Ctrl-A at the end of a line",
         "1\r\n;\r\nAB\001\r\n;\r\n",
         {{3, "warning",
           "a Ctrl-A at character 3 ends the line with no code after it: it takes the line end, or what "
           "follows, "
           "for its code"}}},
        {"Ctrl-A at the end of a single-line WUG",
         "1\r\nAB\001",
         {{2, "warning",
           "a Ctrl-A at character 3 ends the line with no code after it: it takes the line end, or what "
           "follows, "
           "for its code"}}},
        {"Ctrl-A l in a WUG",
         "1\r\n;\r\n\001lA\r\n;\r\n",
         {{3, "warning",
           "Ctrl-A l at character 1 clears the screen: the banner and header above the WUG are wiped"}}},
        {"Ctrl-A L in a single-line WUG",
         "2\r\nA\r\nB \001L\r\n",
         {{3, "warning",
           "Ctrl-A l at character 3 clears the screen: the banner and header above the WUG are wiped"}}},
        {"WUG taller than a screen",
         [] {
             std::string wug;
             for (int i = 1; i <= 18; ++i) wug += "line " + std::to_string(i) + "\r\n";
             return "2\r\n;\r\nshort\r\n;\r\n" + wug + ";\r\n";
         }(),
         {{4, "warning",
           "WUG 2 needs 25 rows on screen with the banner, header1.wug, footer1.wug and the credit line, "
           "more than "
           "the 24 of a screen"}},
         "",
         "wug1.dat",
         "H1\r\nH2\r\n",
         "F1\r\n"},
        {"WUG that wraps past a screen",
         [] {
             std::string wug;
             for (int i = 1; i <= 11; ++i) wug += std::string(81, 'w') + "\r\n";
             return "1\r\n;\r\n" + wug + ";\r\n";
         }(),
         [] {
             // Told in the order of their lines, the WUG's rows before its
             // lines' widths though found at its end.
             std::vector<Finding> findings = {{1, "error", missing_beside("header1.wug", "header")},
                                              {1, "error", missing_beside("footer1.wug", "footer")},
                                              {2, "warning",
                                               "WUG 1 needs 26 rows on screen with " + no_surroundings +
                                                   ", more than the 24 of a screen"}};
             for (std::uint64_t line = 3; line <= 13; ++line) findings.push_back({line, "warning", wide(81)});
             return findings;
         }(),
         "", "wug1.dat", "", "", true},
        {"header and footer too tall for any WUG",
         multi({"A\r\n", "B\r\n"}),
         {{2, "warning",
           "every WUG needs at least 26 rows on screen with the banner, header1.wug, footer1.wug and the "
           "credit "
           "line, more than the 24 of a screen"}},
         "",
         "wug1.dat",
         [] {
             // Twenty header rows, 1 of footer and 4 of banner and credit line make 25, so even a
             // WUG of one row needs 26. One finding for the whole file, on the first separator
             // line, replaces one for each of the two WUGs.
             std::string header;
             for (int i = 1; i <= 20; ++i) header += "header line\r\n";
             return header;
         }(),
         "F\r\n"},
        {"clear screen in the footer keeps the rows",
         multi({"A\r\n"}),
         {},
         "",
         "wug1.dat",
         [] {
             // Thirty rows of header are more than a screen by themselves, yet nothing is
             // expected, because the footer begins by clearing the screen. Only wug1.dat is
             // checked in this run, so a remark on the footer's own text would not appear here
             // either.
             std::string header;
             for (int i = 1; i <= 30; ++i) header += "header line\r\n";
             return header;
         }(),
         "\001lF\r\n"},
        // Header and footer files.
        {"clear screen in a header", "\001lTop\r\n", {}, "", "header1.wug"},
        // What vornwug copies to every caller and wugview drops or shows otherwise.
        {"escape sequences the preview drops",
         multi({"A\x1b]52;c;aGk=\aB\x1b"
                "c\x1b[6nC\x1b[c\x1bPq#0\x1b\\D\r\n"}),
         {{3, "warning",
           "\"^[]52;c;aGk=^G\" at character 2 is an escape sequence that wugview drops and vornwug copies "
           "to every caller: it sets the caller's clipboard (OSC 52)"},
          {3, "warning",
           "\"^[c\" at character 15 is an escape sequence that wugview drops and vornwug copies to every "
           "caller: it resets the caller's terminal (RIS), its screen and its settings"},
          {3, "warning",
           "\"^[[6n\" at character 17 is an escape sequence that wugview drops and vornwug copies to every "
           "caller: it asks the caller's terminal for its cursor's place, and the answer reaches the BBS as "
           "if the caller had typed it"},
          {3, "warning",
           "\"^[[c\" at character 22 is an escape sequence that wugview drops and vornwug copies to every "
           "caller: it asks the caller's terminal what it is, and the answer reaches the BBS as if the "
           "caller had typed it"},
          {3, "warning",
           "\"^[Pq#0^[\\\" at character 25 is an escape sequence that wugview drops and vornwug copies to "
           "every caller: it is a device control string (DCS): some ask the terminal to answer, some "
           "redefine it"}}},
        {"a title left open runs to the end of the WUG, and a header's sequences are told too",
         "\x1b]0;Hi\r\n",
         {{1, "warning",
           "\"^[]0;Hi^M^J\" at character 1 is an escape sequence that wugview drops and vornwug copies to "
           "every caller: it sets the title of the caller's window (OSC 0)"}},
         "",
         "header1.wug"},
        {"sequences the preview reads are no finding",
         multi({"\x1b[1;33mA\x1b[2;5H\x1b[K\x1b[s\x1b[u\r\n"}),
         {}},
        {"8-bit CSI, and CP437 letters of 0x80-0x9F",
         multi({"\x9b"
                "31m Caf\x82 \x9d\r\n"}),
         {{3, "warning",
           "byte 0x9B at character 1 shows as \"\xc2\xa2\" in wugview (CP437), but a terminal that reads "
           "8-bit controls takes it for CSI, which begins a command sequence, and acts on what follows "
           "instead of showing it: vornwug copies it to every caller (this line has 1 more such bytes)"}}},
        // Far into a line of ASCII, and not where a Ctrl-A takes the byte for
        // its code, at any place in a block of eight.
        {"8-bit CSI after plain text, and one that is a Ctrl-A's code byte",
         multi({"plain words\x01\x9b here, then more \x01nwords\x9d"
                "\r\n"}),
         {{3, "warning",
           "byte 0x9D at character 38 shows as \"\xc2\xa5\" in wugview (CP437), but a terminal that reads "
           "8-bit controls takes it for OSC, which begins an operating system command, and acts on what "
           "follows instead of showing it: vornwug copies it to every caller"}}},
        {"files shown by @-codes",
         multi({"@INCLUDE:news.txt@ @MENU:main@\r\n"}),
         {{3, "warning",
           "\"@INCLUDE:news.txt@\" at character 1 shows the file it names in place of the code: it must "
           "exist on the BBS, and every caller is shown what it holds"},
          {3, "warning",
           "\"@MENU:main@\" at character 20 shows the menu it names from the BBS's menu folder in place of "
           "the code: it must exist on the BBS, and every caller is shown what it holds"}}},
        {"files shown from outside the BBS's folders",
         multi({"@INCLUDE:/etc/passwd@@TYPE:../../ctrl/x.ini@@CONDMENU:..\\m@\r\n"}),
         {{3, "error",
           "\"@INCLUDE:/etc/passwd@\" at character 1 names a file by an absolute name: the BBS follows it "
           "out of its own folders as it is, and shows \"/etc/passwd\" to every caller"},
          {3, "error",
           "\"@TYPE:../../ctrl/x.ini@\" at character 22 names a file with \"..\" in its name: the BBS "
           "follows it out of its own folders as it is, and shows \"../../ctrl/x.ini\" to every caller"},
          {3, "error",
           "\"@CONDMENU:..\\m@\" at character 45 names a file with \"..\" in its name: the BBS follows it "
           "out of its own folders as it is, and shows \"..\\m\" to every caller"}}},
        {"the same in a header is a warning",
         "@INCLUDE:/etc/passwd@\r\n",
         {{1, "warning",
           "\"@INCLUDE:/etc/passwd@\" at character 1 names a file by an absolute name: the BBS follows it "
           "out of its own folders as it is, and shows \"/etc/passwd\" to every caller"}},
         "",
         "header1.wug"},
        {"every kind of clear screen in a WUG",
         multi({"@CLS@ @CLEAR@x\f \x1b[2J \001l\r\n"}),
         {{3, "warning",
           "\"@CLS@\" at character 1 clears the screen: the banner and header above the WUG are wiped"},
          {3, "warning",
           "\"@CLEAR@\" at character 7 clears the screen: the banner and header above the WUG are wiped"},
          {3, "warning",
           "a form feed (^L) at character 15 clears the screen: the banner and header above the WUG are "
           "wiped"},
          {3, "warning",
           "\"^[[2J\" at character 17 clears the screen: the banner and header above the WUG are wiped"},
          {3, "warning",
           "Ctrl-A l at character 22 clears the screen: the banner and header above the WUG are wiped"}}},
        {"a form feed in a footer",
         "Bye\f\r\n",
         {{1, "warning",
           "a form feed (^L) at character 4 clears the screen: the banner, header and WUG above the footer "
           "are wiped"}},
         "",
         "footer1.wug"},
        // Datafiles from other machines and editors.
        {"Mac line ends",
         "2\r;\rMac one.\r;\rMac two.\r;\r",
         {{1, "error",
           "its lines end in CR alone (Mac line ends: 6 CRs against 0 LFs): vornwug and wugsum end a line "
           "only at an LF, so they read it as one long line; wugmake -o NEW.dat wug1.dat writes it anew with "
           "CR LF line ends"},
          {1, "warning", lone_cr},
          {1, "error", "the count line says 2; the file holds no WUGs, so every draw shows nothing"}}},
        {"Mac line ends, single-line",
         "2\rone\rtwo\r",
         {{1, "error",
           "its lines end in CR alone (Mac line ends: 3 CRs against 0 LFs): vornwug and wugsum end a line "
           "only at an LF, so they read it as one long line; wugmake --type 1 --from datafile -o NEW.dat "
           "wug1.dat writes it anew with CR LF line ends"},
          {1, "warning", lone_cr},
          {1, "error", "the count line says 2; the file holds no WUGs, so every draw shows nothing"}}},
        {"a byte order mark",
         "\xef\xbb\xbf" + multi({"A\r\n"}),
         {{1, "error",
           "the file begins with a UTF-8 byte order mark (the bytes EF BB BF, \"\xe2\x88\xa9\xe2\x95\x97"
           "\xe2\x94\x90\" in CP437), which Notepad and other editors write: vornwug reads it as the start "
           "of the count; wugmake -o NEW.dat wug1.dat writes the file without it"},
          {1, "warning", "text before the first separator line is never shown (1 line)"},
          {1, "error",
           "there is no count line: the first word, \"\xe2\x88\xa9\xe2\x95\x97\xe2\x94\x90"
           "1\", is not a "
           "number, so " +
               refusal + " (the file holds 1 WUG)"}}},
        {"UTF-8 text",
         multi({"Plain\r\n", "Menu of the day: Caf\xc3\xa9 au lait \xe2\x80\x94 two\r\n"}),
         {{5, "warning",
           "the text is UTF-8, not the CP437 the BBS sends: callers see \"Menu of the day: "
           "Caf\xe2\x94\x9c\xe2\x8c\x90 au "
           "lait \xce\x93\xc3\x87\xc3\xb6 two\" for \"Menu of the day: Caf\xc3\xa9 au lait \xe2\x80\x94 "
           "two\"; wugmake -o "
           "NEW.dat wug1.dat converts it to CP437"}}},
        {"a header missing beside the datafile",
         multi({"A\r\n"}),
         {{1, "error",
           "vornwug reads header1.wug from the folder it runs in, and there is none beside this datafile: "
           "every run for it stops with \"ERROR! Opening header.wug^G\" and leaves the display file as it "
           "was"}},
         "",
         "wug1.dat",
         "",
         "Bye\r\n",
         true},
        // The codes of the BBS's own rules.
        {"Ctrl-A Z in a header",
         "Top\001Zgone\001=\r\nmore\001O\r\n",
         {{1, "error",
           "Ctrl-A Z at character 4 ends the display file as the BBS shows it: the WUG, the footer and the "
           "credit after it are never shown"}},
         "",
         "header1.wug"},
        {"Ctrl-A Z in a WUG",
         "1\r\n;\r\nA\001ZB\001=" + std::string(100, 'x') + "\r\n;\r\n",
         {{3, "error",
           "Ctrl-A Z at character 2 ends the display file as the BBS shows it: the footer and the credit are "
           "never shown"}}},
        {"Ctrl-A Z in a footer",
         "Bye\001Z\r\n",
         {{1, "warning",
           "Ctrl-A Z at character 4 ends the display file as the BBS shows it: the credit after it is never "
           "shown"}},
         "",
         "footer1.wug"},
        {"a level toggle left off in a header",
         "\001!Hi\r\n\001\002x\001\002\r\n",
         {{1, "warning",
           "Ctrl-A \"!\" at character 1 turns the display off for callers below level 10, and it is still "
           "off at the end of the header: the rest is hidden from those callers"}},
         "",
         "header1.wug"},
        {"toggles left off in WUGs",
         "2\r\nA\001^B\r\nC\001\003D\r\n",
         {{2, "warning",
           "Ctrl-A \"^\" at character 2 turns the display off for callers below level 60, and it is still "
           "off at the end of the WUG: the rest is hidden from those callers"},
          {3, "warning",
           "Ctrl-A \"^C\" at character 2 turns the display off for callers without flag C, and it is still "
           "off at the end of the WUG: the rest is hidden from those callers"}}},
        {"toggles turned on again", "2\r\nA\001^B\001^\r\nC\001\003D\001(\001)\r\n", {}},
        {"a file shown in place",
         "1\r\n;\r\nSee \001\"news.asc\r\n;\r\n",
         {{3, "warning",
           "Ctrl-A \" at character 5 shows the file it names from the BBS's text folder in place of its "
           "name: the file must exist on the BBS"}}},
        {"rainbow left on",
         "1\r\n;\r\n\001XHello\r\n;\r\n",
         {{3, "warning",
           "the rainbow that Ctrl-A X at character 1 turns on is still on at the end of the WUG (a colour "
           "code ends it)"}}},
        {"rainbow ended", "1\r\n;\r\n\001xHello\001n\r\n;\r\n", {}},
        {"rainbow left on by an @-code",
         "1\r\n;\r\n@!X@Hello\r\n;\r\n",
         {{3, "warning",
           "the rainbow that \"@!X@\" at character 1 turns on is still on at the end of the WUG (a colour "
           "code "
           "ends it)"}}},
        {"the time takes 8 columns",
         "1\r\n;\r\n" +
             [] {
                 // Ten times 8 columns fill the 80, and the x after them is the 81st. The line is
                 // 21 bytes long, so a width taken from its bytes would miss it.
                 std::string times;
                 for (int i = 0; i < 10; ++i) times += "\001T";
                 return times;
             }() +
             "x\r\n;\r\n",
         {{3, "warning", wide(81)}}},
        // @-codes.
        {"@EOF@ in a header",
         "Top@EOF@gone\001=" + std::string(100, 'x') + "\r\nmore\001O\r\n",
         {{1, "error",
           "@EOF@ at character 4 ends the display file as the BBS shows it: the WUG, the footer and the "
           "credit after it are never shown"}},
         "",
         "header1.wug"},
        {"@EOF@ in a WUG",
         "1\r\n;\r\nA@EOF@B\001=@EXEC:x@" + std::string(100, 'x') + "\r\n;\r\n",
         {{3, "error",
           "@EOF@ at character 2 ends the display file as the BBS shows it: the footer and the credit are "
           "never shown"}}},
        {"@EOF@ in a footer",
         "Bye@EOF@\r\n",
         {{1, "warning",
           "@EOF@ at character 4 ends the display file as the BBS shows it: the credit after it is never "
           "shown"}},
         "",
         "footer1.wug"},
        {"@SYSONLY@ left in force in a header",
         "@SYSONLY@Sysop\r\n@SYSONLY@on@SYSONLY@ again\r\n",
         {{2, "error",
           "@SYSONLY@ at character 12 hides what follows from callers who are not sysops, and no @SYSONLY@ "
           "after it shows it again by the end of the header: the WUG, the footer and the credit are hidden "
           "from them"}},
         "",
         "header1.wug"},
        {"@SYSONLY@ left in force in a WUG",
         "2\r\n;\r\nA @SYSONLY@B\r\n;\r\n@SYSONLY@C@SYSONLY@\r\n;\r\n",
         {{3, "error",
           "@SYSONLY@ at character 3 hides what follows from callers who are not sysops, and no @SYSONLY@ "
           "after it shows it again by the end of the WUG: the footer and the credit are hidden from them"}}},
        {"@SYSONLY@ in a footer is the BBS's to end", "@SYSONLY@Sysop\r\n", {}, "", "footer1.wug"},
        {"codes that run something",
         "1\r\n;\r\nA @EXEC:door@ @JS:x.js@\r\n@HANGUP@\r\n;\r\n",
         {{3, "warning",
           "\"@EXEC:door@\" at character 3 has the BBS run something (a program, a script, a hang-up or a "
           "change of the caller's settings) each time the display is shown; wugview never runs it"},
          {3, "warning",
           "\"@JS:x.js@\" at character 15 has the BBS run something (a program, a script, a hang-up or a "
           "change of the caller's settings) each time the display is shown; wugview never runs it"},
          {4, "warning",
           "\"@HANGUP@\" at character 1 has the BBS run something (a program, a script, a hang-up or a "
           "change of the caller's settings) each time the display is shown; wugview never runs it"}}},
        {"a value at its fixed width, an unknown code as typed",
         "2\r\n;\r\n" + std::string(70, 'x') + "@DATE@xxx\r\n;\r\n" + std::string(75, 'x') +
             "@NOSUCH@\r\n;\r\n",
         {{3, "warning", wide(81)}, {5, "warning", wide(83)}}},
        {"a value at its stand-in",
         "1\r\n;\r\n" + std::string(70, 'x') + "@BBS@xx\r\n;\r\n",
         {{3, "warning",
           "this line is 81 columns wide on screen with its @-code values at their stand-ins, more than 80: "
           "it wraps on an 80-column screen"}}},
        {"a single-line WUG with a value at its stand-in",
         "1\r\n" + std::string(60, 'x') + "@BBS@" + std::string(10, 'x') + "\r\n",
         {{2, "warning",
           "this line is 81 columns wide on screen with its @-code values at their stand-ins, more than 80: "
           "it wraps on an 80-column screen"}},
         "1"},
        {"a SAUCE record after the Ctrl-Z",
         "Art\r\n\x1A" + sauce_record("My art", "me", 0),
         {{2, "note",
           "after the Ctrl-Z, a SAUCE record (an art editor's title \"My art\" and author \"me\"): "
           "callers never see it"}},
         "",
         "header1.wug"},
        {"a SAUCE record with comments",
         "Art\x1A"
         "COMNT" +
             std::string(128, 'c') + sauce_record("T", "A", 2),
         {{1, "note",
           "after the Ctrl-Z, a SAUCE record (an art editor's title \"T\" and author \"A\"): "
           "callers never see it"}},
         "",
         "header1.wug"},
        {"text and a SAUCE record after the Ctrl-Z",
         "Art\x1A"
         "lost\r\n" +
             sauce_record("T", "A", 0),
         {{1, "error",
           "a Ctrl-Z here ends the text: the rest of this line and the line after it are never read"}},
         "",
         "header1.wug"},
        {"clear screen in a footer",
         "Bye\001l\r\n",
         {{1, "warning",
           "Ctrl-A l at character 4 clears the screen: the banner, header and WUG above the footer are "
           "wiped"}},
         "",
         "footer1.wug"},
        {"header findings",
         "ok\r\n\001Ox\r\nlone\rcr\r\n" + std::string(85, '-') + "\r\nz\0gone\r\n\x1Alost\r\n"s,
         {{2, "warning", "unknown Ctrl-A code \"O\" at character 1: the BBS shows nothing for it"},
          {3, "warning", lone_cr},
          {4, "warning", wide(85)},
          {5, "error",
           "a zero byte at character 2 cuts the text short: \"gone\" and the line end after it are never "
           "shown, "
           "so the next line runs on"},
          {6, "error", "a Ctrl-Z here ends the text: the rest of this line is never read"}},
         "",
         "header1.wug"},
        {"footer with mixed line ends",
         "a\r\nb\nc\r\n",
         {{2, "warning",
           "mixed line ends: this line ends in LF alone, line 1 in CR LF (CR LF on 2 lines, LF alone on 1)"}},
         "",
         "footer7.wug"},
        // The layout given, and what the file looks like. A count is not
        // offered to be put right for a layout the file does not look like.
        {"layout given",
         multi({"A\r\n", "B\r\n"}),
         {{1, "warning", looks_multi_line(3)},
          {1, "error", "the count line says 2; the file holds 5 WUGs, so WUGs 3 to 5 are never shown"}},
         "1"},
        {"single-line given for a multi-line file of one WUG",
         "1\r\n\r\n;\r\nA\r\n;\r\n\r\n",
         {{2, "warning", "blank line: WUG 1 is empty, so a draw of it shows nothing"},
          {1, "warning", looks_multi_line(2)},
          {1, "error", "the count line says 1; the file holds 4 WUGs, so WUGs 2 to 4 are never shown"}},
         "1"},
        {"single-line with a quote that starts with ;, last", "2\r\nA\r\n;-)\r\n", {}, "1"},
        {"single-line with a quote that starts with ;, first", "2\r\n;-)\r\nA\r\n", {}, "1"},
        {"single-line of one quote that starts with ;", "1\r\n;-)\r\n", {}, "1"},
        {"single-line of starred lines", "3\r\n* a\r\n* b\r\n* c\r\n", {}, "1"},
        {"multi-line given for a file with a quote that starts with ;",
         "3\r\nA\r\n;-)\r\nB\r\n",
         {{2, "warning", "text before the first separator line is never shown (1 line)"},
          {4, "error",
           "the last WUG, WUG 1, has no closing separator line: wugsum counts 0 WUGs where vornwug shows 1 "
           "WUG"},
          {1, "warning",
           "the file looks single-line: it neither opens nor closes with a separator line (; or *); check "
           "it with --type 1"},
          {1, "error", "the count line says 3; the file holds 1 WUG, so draws of WUGs 2 and 3 show nothing"}},
         "2"},
        {"the same, guessed",
         "3\r\nA\r\n;-)\r\nB\r\n",
         {{2, "warning", "text before the first separator line is never shown (1 line)"},
          {4, "error",
           "the last WUG, WUG 1, has no closing separator line: wugsum counts 0 WUGs where vornwug shows 1 "
           "WUG"},
          {1, "error",
           "the count line says 3; the file holds 1 WUG, so draws of WUGs 2 and 3 show nothing"}}},
        {"multi-line given for a file of more lines than its separators divide",
         "1\r\n" +
             [] {
                 std::string lines;
                 for (int i = 0; i < 25; ++i) lines += "q\r\n";
                 return lines;
             }() +
             ";\r\n",
         {{2, "warning", "text before the first separator line is never shown (25 lines)"},
          {1, "warning",
           "the file looks single-line: its 25 lines of text have only 1 separator line (; or *) among "
           "them, too few for WUGs that fit a screen of 24 rows; check it with --type 1"},
          {1, "error", "the count line says 1; the file holds no WUGs, so every draw shows nothing"}},
         "2"},
        {"multi-line given, text before the first separator",
         "2\r\nintro\r\n;\r\nA\r\n;\r\nB\r\n;\r\n",
         {{2, "warning", "text before the first separator line is never shown (1 line)"}},
         "2"},
        {"multi-line given for an empty file", "", {{1, "error", "the file is empty: " + refusal}}, "2"},
        {"any name with --type", "2\r\nA\r\nB\r\n", {}, "1", "quotes.txt"},
    };
    for (const Case& c : cases) {
        clear();
        write_file(c.name, c.data);
        // A case that checks header1.wug or footer1.wug has already written it as c.name, and
        // writing the empty default here would wipe the bytes under test. The file quotes.txt,
        // checked with --type, has no number in its name, and no missing header is expected of it.
        if (c.name.ends_with(".dat")) {
            // Skips the file only if the case is marked alone and gives no text for it. The case
            // with only a footer therefore has an error for the missing header and none for the
            // footer.
            if (!c.alone || !c.header.empty()) write_file("header1.wug", c.header);
            if (!c.alone || !c.footer.empty()) write_file("footer1.wug", c.footer);
        }
        // Leaves out the summary line, so the output is the findings alone and a case without any
        // must print nothing at all.
        std::vector<std::string_view> args = {"--quiet"};
        if (!c.type.empty()) args.insert(args.end(), {"--type", c.type});
        args.push_back(c.name);
        const Outcome run = wugcheck(args);
        // Whatever order the table lists them in, they come in the order of
        // their lines, those of one line as listed.
        std::vector<Finding> in_order = c.findings;
        std::stable_sort(in_order.begin(), in_order.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
        // The whole output is compared as one text, so a finding too many, one too few or one out
        // of order fails the case, not just a wrong wording.
        std::string want;
        bool errors = false;
        for (const Finding& f : in_order) {
            want +=
                c.name + ":" + std::to_string(f.line) + ": " + std::string(f.severity) + ": " + f.text + "\n";
            // One error among the findings makes the exit status 1; warnings and notes leave it 0.
            errors = errors || f.severity == "error";
        }
        EXPECT_EQ(run.out, want) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.status, errors ? 1 : 0) << c.what;
    }
}

// Files vornwug shows as their sysops meant: nothing to say but the summary.
TEST_F(WugcheckRun, SaysNothingOfCleanFiles) {
    // The summary is what follows the file's name and a colon in the single line printed. With
    // type empty the layout is guessed, and the summary then says so in brackets.
    struct Case {
        std::string_view what;
        std::string name;
        std::string data;
        std::string summary;
        std::string_view type = "";
    };
    // Twenty codes of 2 bytes and 79 characters make a line of 119 bytes but 79 columns. It is
    // read in two pieces, and that is no finding in a multi-line file as long as no piece after
    // the first begins with a semicolon or an asterisk; here the second begins with c.
    const std::string codes = [] {
        std::string line;
        for (int i = 0; i < 20; ++i) line += "\001h";
        return line + std::string(79, 'c');
    }();
    // Builds one header line with a Ctrl-A before each character of the list. The last two codes
    // have a character after them and are added by hand.
    const std::string every_code = [] {
        std::string line;
        // Toggles that hide text from some callers stand in pairs, from !! to ** and on to the
        // control bytes, because one still off at the end of the header is a finding. Two known
        // codes are left out as they have findings of their own: Z, which ends the display, and
        // the double quote, which shows a file.
        for (const char code :
             std::string_view("krgybmcwKRGYBMCW01234567hieanHIENFf+-_UuVvXxlL'jJ><[]/?\\PpQq,;."
                              "SsAaztTdD!!@@##$$%%^^&&**(()"
                              "\x01\x01\x02\x02\x19\x19\x80")) {
            line += '\001';
            line += code;
        }
        return line + "\001`x\001~y";
    }();
    // The summary repeats the count's word as it is written, so +002, -2 and 2nd appear unchanged,
    // while further words on the line do not. All three count as 2: the sign is dropped, and the
    // number ends at the first character that is not a digit.
    const Case cases[] = {
        {"multi-line", "wug1.dat", multi({"A1\r\nA2\r\n", "B\r\n"}),
         "multi-line (guessed), 2 WUGs, the count line says 2"},
        {"* separators and comments", "wug1.dat", "2\r\n* one\r\nA\r\n;two\r\nB\r\n*\r\n",
         "multi-line (guessed), 2 WUGs, the count line says 2"},
        {"LF line ends", "wug1.dat", "2\n;\nA\n;\nB\n;\n",
         "multi-line (guessed), 2 WUGs, the count line says 2"},
        {"no line end after the closing separator", "wug1.dat", "1\r\n;\r\nA\r\n;",
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"blank lines after the closing separator", "wug1.dat", multi({"A\r\n"}) + "\r\n\r\n",
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"Ctrl-Z at the end", "wug1.dat", multi({"A\r\n"}) + "\x1A",
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"Ctrl-Z and a line end", "wug1.dat", multi({"A\r\n"}) + "\x1A\r\n",
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"Ctrl-A codes take no room", "wug1.dat", multi({codes + "\r\n"}),
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"CP437 and a full line of 79", "wug1.dat",
         multi({"\xDB\xB2\xB1\xB0 " + std::string(74, '\xC4') + "\r\n"}),
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"a tab to column 72", "wug1.dat", multi({"\t\t\t\t\t\t\t\t\t" + std::string(7, 't') + "\r\n"}),
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"count with a plus, zeros and a comment", "wug1.dat", multi({"A\r\n", "B\r\n"}, "+002 WUGs of mine"),
         "multi-line (guessed), 2 WUGs, the count line says +002"},
        {"negative count", "wug1.dat", multi({"A\r\n", "B\r\n"}, "-2"),
         "multi-line (guessed), 2 WUGs, the count line says -2"},
        {"count followed by letters", "wug1.dat", multi({"A\r\n", "B\r\n"}, "2nd"),
         "multi-line (guessed), 2 WUGs, the count line says 2nd"},
        {"single-line", "wug2.dat", "3\r\nalpha\r\nbeta\r\ngamma\r\n",
         "single-line (guessed), 3 WUGs, the count line says 3"},
        {"single-line, blank lines at the end", "wug2.dat", "2\r\nalpha\r\nbeta\r\n\r\n\r\n",
         "single-line (guessed), 2 WUGs, the count line says 2"},
        {"single-line, no line end", "wug2.dat", "2\r\nalpha\r\nbeta",
         "single-line (guessed), 2 WUGs, the count line says 2"},
        {"single-line, 79 characters", "wug2.dat", "1\r\n" + std::string(79, 'y') + "\r\n",
         "single-line (guessed), 1 WUG, the count line says 1"},
        {"single-line, given", "wug2.dat", "1\r\n*** NEWS ***\r\n",
         "single-line, 1 WUG, the count line says 1", "1"},
        {"upper-case name", "WUG3.DAT", "1\r\n;\r\nA\r\n;\r\n",
         "multi-line (guessed), 1 WUG, the count line says 1"},
        {"header", "header1.wug", "\001h\001cWords\001n\r\n\r\n", "header, 2 lines"},
        {"every code the BBS knows", "header1.wug", every_code + "\r\n", "header, 1 line"},
        {"footer without a line end", "footer1.wug", "\001mBye", "footer, 1 line"},
        {"@-codes take what the BBS prints", "header1.wug",
         "@CLEAR@\r\n@CENTER@@BBS-L40@ @DATETIME@\r\n" + std::string(72, 'x') + "@BBS-L30@\r\n" +
             std::string(79, 'x') +
             "@CLR2EOL@@PAUSE@@HOT@@~~@@SYSONLY@@SYSONLY@\r\nName: @USER-L20@ @DATE@\r\n"
             "a@b.org @@ @AT@\r\n",
         "header, 6 lines"},
        {"empty footer", "footer2.wug", "", "footer, 0 lines"},
        {"other display text", "note.wug", "\001lnew screen\r\n", "header or footer, 1 line"},
    };
    for (const Case& c : cases) {
        clear();
        write_file(c.name, c.data);
        // Comes after the file is written, so for a header or footer case the name must yield no
        // number: an empty header1.wug put over the one under test would turn its "2 lines" into
        // "0 lines".
        write_beside(c.name);
        std::vector<std::string_view> args;
        if (!c.type.empty()) args = {"--type", c.type};
        args.push_back(c.name);
        const Outcome run = wugcheck(args);
        EXPECT_EQ(run.out, c.name + ": " + c.summary + "\n") << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
        // The same file again with --quiet, where even the summary goes, so a clean file prints
        // nothing.
        args.insert(args.begin(), "--quiet");
        EXPECT_EQ(wugcheck(args).out, "") << c.what;
    }
}

#ifndef WUG_EXAMPLES
#error "WUG_EXAMPLES names the examples folder"
#endif

TEST_F(WugcheckRun, FindsNothingInTheExamples) {
    const fs::path examples(WUG_EXAMPLES);
    // The path is fixed when the test is built, so the folder may be gone where the test runs;
    // that skips the test and does not fail it.
    if (!fs::is_directory(examples)) GTEST_SKIP() << "no examples folder at " << examples;
    for (const auto& entry : fs::directory_iterator(examples))
        fs::copy_file(entry.path(), entry.path().filename());
    // The files are copied to the current folder first, so that the output names them without a
    // path and each datafile has its header and footer beside it. The summaries come in the order
    // of the arguments.
    const Outcome run =
        wugcheck({"wug1.dat", "wug2.dat", "header1.wug", "footer1.wug", "header2.wug", "footer2.wug"});
    EXPECT_EQ(run.out,
              "wug1.dat: multi-line (guessed), 4 WUGs, the count line says 4\n"
              "wug2.dat: single-line (guessed), 6 WUGs, the count line says 6\n"
              "header1.wug: header, 3 lines\n"
              "footer1.wug: footer, 3 lines\n"
              "header2.wug: header, 2 lines\n"
              "footer2.wug: footer, 2 lines\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

// The number after "N WUGs" in wugcheck's summary of one file.
std::uint64_t wugs_in_summary(const std::string& out) {
    // Works from the end of the output, as the summary comes after the findings, which may speak
    // of WUGs too. In "wug5.dat: multi-line, 3 WUGs, the count line says 3" the last " WUG"
    // follows the 3, and the nearest ", " before it gives the start of the number. An output
    // without a summary must not be passed in.
    const std::size_t end = out.rfind(" WUG");
    const std::size_t start = out.rfind(", ", end);
    return std::stoull(out.substr(start + 2, end - start - 2));
}

// What wugcheck counts is what the programs do: wugsum gives the same total
// for a multi-line file, and vornwug, drawn at every entry the count allows,
// shows each WUG, none of them empty.
void expect_programs_agree(const std::string& number, int type, std::uint64_t wugs) {
    // Expects wugN.dat in the current folder with a correct count, and writes header, footer and
    // out.msg there itself. A failed ASSERT leaves this function only: the calling test goes on
    // with its next case.
    const std::string name = "wug" + number + ".dat";
    const std::string data = read_file(name);
    // wugsum is asked for multi-line files alone, since it counts by separator lines and a
    // single-line file need not have any.
    if (type == 2) {
        StringSink console;
        const std::vector<std::string_view> args = {"wugsum", name};
        ASSERT_EQ(run_wugsum(args, console), 0);
        EXPECT_EQ(console.data, "\r\n\r\n\r\nThere is a total of " + std::to_string(wugs) + " WUGs in " +
                                    name + "\r\n\r\n\r\n");
    }
    // Reads the count through the same reader as the programs do, which gives a signed 16-bit
    // value, and not by parsing the text here.
    MemorySource source(data);
    TextReader reader(source);
    const std::int16_t count = reader.read_count_token().value;
    // A negative count draws from as many WUGs as its size. The negation is done in int, so -32768
    // gives 32768 and does not overflow. If this did not match, the loop below would draw from a
    // range that vornwug does not use.
    ASSERT_EQ(static_cast<std::uint64_t>(count < 0 ? -count : count), wugs) << name;
    write_file("header" + number + ".wug", "");
    write_file("footer" + number + ".wug", "");
    const std::string type_text = std::to_string(type);
    // The counter is wider than the 16-bit count because the number of WUGs may be 32768, one more
    // than a 16-bit number can hold.
    for (std::int32_t entry = 1; entry <= static_cast<std::int32_t>(wugs); ++entry) {
        StringSink console;
        const std::vector<std::string_view> args = {"vornwug", "out.msg", type_text, number};
        // The clock decides what vornwug draws: clock_for() gives one under which a file of this
        // count yields just this entry, so the loop meets each WUG once and leaves nothing to
        // chance.
        ASSERT_EQ(run_vornwug(args, clock_for(entry, count), console), 0) << name;
        const std::string shown = test::reference_entry(data, type, entry);
        // Text-mode reading is applied first, so that CRs and anything after a Ctrl-Z do not count
        // as something shown. A WUG of spaces, TABs and line ends fails here.
        EXPECT_FALSE(test::text_mode(shown).find_first_not_of(" \t\r\n") == std::string::npos)
            << name << " WUG " << entry << " shows nothing";
        // The complete display file: the banner, the codes that set the WUG's colour, the WUG, the
        // code back to normal and the credit line. The header and footer written above are empty
        // and so add nothing to it.
        EXPECT_EQ(read_file("out.msg"), test::crlf(display::frame::banner) + "\001h\001b" +
                                            test::crlf(shown) + "\001n" + test::crlf(display::frame::credit))
            << name << " WUG " << entry;
    }
}

TEST_F(WugcheckRun, CountsTheWugsWugsumAndVornwugShow) {
    struct Case {
        std::string data;
        int type;
        std::uint64_t wugs;
    };
    // Spots where a count easily goes wrong by one: blank lines at the end, a closing separator
    // without a line end, a last line without one, text behind the count, and a line of 79
    // characters, which just fits a piece.
    const Case cases[] = {
        {multi({"A1\r\nA2\r\n", "B\r\n", "C\r\n"}), 2, 3},
        {multi({"only\r\n"}) + "\r\n\r\n", 2, 1},
        {"2\r\n*\r\nA\r\n*\r\nB\r\n*", 2, 2},
        {"2\n;\nunix\n;\nlines\n;\n", 2, 2},
        {"3\r\nalpha\r\nbeta\r\ngamma\r\n\r\n", 1, 3},
        {"2\r\nno line end\r\nat the end", 1, 2},
        {"1 the count line's own text\r\n" + std::string(79, 'z') + "\r\n", 1, 1},
    };
    for (const Case& c : cases) {
        clear();
        write_file("wug5.dat", c.data);
        write_beside("wug5.dat");
        // The string made by std::to_string() is a temporary that lasts until this whole statement
        // is done, so the view of it in the list stays valid during the run.
        const Outcome run = wugcheck({"--type", std::to_string(c.type), "wug5.dat"});
        EXPECT_EQ(run.status, 0) << run.out;
        // Looks for errors by their mark in the output, as a guard beside the status; when it
        // fails, the output is printed to show which finding came.
        EXPECT_EQ(run.out.find(": error:"), std::string::npos) << run.out;
        EXPECT_EQ(wugs_in_summary(run.out), c.wugs) << run.out;
        expect_programs_agree("5", c.type, c.wugs);
    }
}

// wugmake writes datafiles with the rules checked here: what it writes must
// check clean, and hold the WUGs it was given.
TEST_F(WugcheckRun, FindsNothingInWhatWugmakeWrites) {
    struct Case {
        std::string_view type;
        std::string quotes;
        std::string summary;
    };
    // Four quotes, parted by lines of a single %. They hold what a datafile cannot take as it
    // stands: a first character that would read as a separator, a TAB, and UTF-8 text. The Ctrl-A
    // codes are there to see that they do not count towards the line's length.
    const std::string one_liners =
        "A short one.\n%\n;starts like a separator\n%\n\tTabbed \xE2\x80\x9C"
        "curly\xE2\x80\x9D caf\xC3\xA9\n%\n"
        "\001hCodes\001n take no room.\n";
    const Case cases[] = {
        {"1", one_liners, "single-line, 4 WUGs, the count line says 4"},
        {"2", one_liners, "multi-line, 4 WUGs, the count line says 4"},
        {"2",
         "A long one that goes on and on past the end of an eighty-column line, so that it must be wrapped "
         "at "
         "a space, and then some more words follow to make it wrap twice over.\n%\n"
         ";starts like a separator\n*and so does this\n%\n"
         "\tTabbed\ttext and " +
             std::string(200, 'w') + "\n",
         "multi-line, 3 WUGs, the count line says 3"},
    };
    // The folder is not cleared between cases: quotes and wug6.dat are written again under the
    // same names, so from the second case on wugmake has to replace a datafile that exists.
    for (const Case& c : cases) {
        write_file("quotes", c.quotes);
        StringSink out;
        StringSink err;
        // Takes the place of standard input and is empty, since the quotes come from the file
        // named on the command line.
        MemorySource in("");
        const std::vector<std::string_view> args = {"wugmake", "--type", c.type, "-o", "wug6.dat", "quotes"};
        ASSERT_EQ(run_wugmake(args, in, out, err), 0) << err.data;
        write_beside("wug6.dat");
        const Outcome run = wugcheck({"--type", c.type, "wug6.dat"});
        EXPECT_EQ(run.out, "wug6.dat: " + c.summary + "\n") << c.quotes;
        EXPECT_EQ(run.status, 0);
    }
}

// Lists files in the current folder and below it whose names begin with .wugcheck-, the mark of
// the new file that --fix-count writes. It goes into subfolders because two tests work in one. An
// empty list after a run means that nothing was left behind, whether the mending worked or not.
std::vector<std::string> temporary_files() {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".wugcheck-", 0) == 0) names.push_back(name);
    }
    return names;
}

TEST_F(WugcheckRun, FixCountMendsTheCountAndNothingElse) {
    // The note is what follows the file's name and a colon; after is the whole file as it must be,
    // so a byte changed outside the count fails the case as well.
    struct Case {
        std::string_view what;
        std::string before;
        std::string after;
        int type;
        std::uint64_t wugs;
        std::string note;
    };
    const std::string three = ";\r\nA\r\n;\r\nB\r\n;\r\nC\r\n;\r\n";
    // Only the sign and digits are replaced: +9x becomes 2x, and spaces before the number stay.
    // The note quotes the old word, cut to 64 characters and three dots if longer, and adds the
    // value read where it differs: 40000 - 65536 = -25536. An inserted line ends as the file's own
    // lines do, in LF for an LF file; "alone", which has no line end, gets CR LF.
    const Case cases[] = {
        {"count too large", "8 my wugs\r\n" + three, "3 my wugs\r\n" + three, 2, 3,
         "1: note: count line changed from 8 to 3"},
        {"count too small", "1\r\n" + three, "3\r\n" + three, 2, 3,
         "1: note: count line changed from 1 to 3"},
        {"count 0", "0\r\n" + three, "3\r\n" + three, 2, 3, "1: note: count line changed from 0 to 3"},
        {"count 40000", "40000\r\n" + three, "3\r\n" + three, 2, 3,
         "1: note: count line changed from 40000 (read as -25536) to 3"},
        {"count after blank lines", "\r\n\r\n  07\r\n" + three, "\r\n\r\n  3\r\n" + three, 2, 3,
         "3: note: count line changed from 07 to 3"},
        {"sign and letters", "+9x\r\nalpha\r\nbeta\r\n", "2x\r\nalpha\r\nbeta\r\n", 1, 2,
         "1: note: count line changed from +9x to 2"},
        {"many digits", std::string(300, '0') + "5\r\nalpha\r\n", "1\r\nalpha\r\n", 1, 1,
         "1: note: count line changed from " + std::string(64, '0') + "... to 1"},
        {"no count line, CR LF", "Call back soon\r\nA bug\r\n", "2\r\nCall back soon\r\nA bug\r\n", 1, 2,
         "1: note: count line 2 inserted"},
        {"no count line, LF", ";\nA\n;\nB\n;\n", "2\n;\nA\n;\nB\n;\n", 2, 2,
         "1: note: count line 2 inserted"},
        {"no count line, no line end", "alone", "1\r\nalone", 1, 1, "1: note: count line 1 inserted"},
    };
    for (const Case& c : cases) {
        clear();
        write_file("wug4.dat", c.before);
        write_beside("wug4.dat");
        // Readable and writable for the owner and readable for the group, a mode that a newly made
        // file would hardly have by default. Finding it again after the run shows that the mended
        // file took it over. On Windows the mode is left as it is and only compared.
        const fs::perms mode = on_windows
                                   ? fs::status("wug4.dat").permissions()
                                   : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
        fs::permissions("wug4.dat", mode);
        const std::string type = std::to_string(c.type);
        const Outcome run = wugcheck({"--fix-count", "--type", type, "wug4.dat"});
        const std::string layout = c.type == 1 ? "single-line" : "multi-line";
        const std::uint64_t wugs = c.wugs;
        const std::string summary = "wug4.dat: " + layout + ", " + std::to_string(wugs) +
                                    (wugs == 1 ? " WUG" : " WUGs") + ", the count line says ";
        // The summary after the note already gives the new count, so the mended file is not
        // reported as wrong in the same run, and the status is 0.
        EXPECT_EQ(run.out, "wug4.dat:" + c.note + "\n" + summary + std::to_string(wugs) + "\n") << c.what;
        EXPECT_EQ(run.err, "") << c.what;
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(read_file("wug4.dat"), c.after) << c.what;
        EXPECT_EQ(fs::status("wug4.dat").permissions(), mode) << c.what;
        EXPECT_TRUE(temporary_files().empty()) << c.what;

        // Now right: nothing more to say or do.
        const Outcome again = wugcheck({"--fix-count", "--type", type, "wug4.dat"});
        // Compares only up to the count, since the second run quotes the word now in the file: for
        // the case with letters that is 2x, not the 2 of the first run.
        EXPECT_EQ(again.out.substr(0, summary.size()), summary) << c.what;
        // The first line end is also the last character, so the summary is all that was printed.
        EXPECT_EQ(again.out.find('\n'), again.out.size() - 1) << c.what << again.out;
        EXPECT_EQ(again.status, 0) << c.what;
        EXPECT_EQ(read_file("wug4.dat"), c.after) << c.what;
        // Done last, as it writes a header, a footer and out.msg to the folder; the file must be
        // in its mended state for the three programs to agree.
        expect_programs_agree("4", c.type, wugs);
    }
}

TEST_F(WugcheckRun, FixCountKeepsOtherFindingsAndChangesNothingWhenRight) {
    const std::string right = multi({"A\r\n", "B\r\n"});
    write_file("wug1.dat", right);
    write_beside("wug1.dat");
    // Equal bytes would not tell whether the file had been written anew with the same content; the
    // unchanged time of last writing does.
    const auto stamp = fs::last_write_time("wug1.dat");
    Outcome run = wugcheck({"--fix-count", "wug1.dat"});
    EXPECT_EQ(run.out, "wug1.dat: multi-line (guessed), 2 WUGs, the count line says 2\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file("wug1.dat"), right);
    EXPECT_EQ(fs::last_write_time("wug1.dat"), stamp);

    // The count is mended; the missing closing separator stays an error.
    write_file("wug1.dat", "5\r\n;\r\nA\r\n;\r\nB\r\n");
    // The count becomes 2, the number of WUGs vornwug shows, although wugsum counts 1 for want of
    // a closing separator. Mending the count does not end the run well by itself: the error that
    // remains keeps the status at 1, and the file is changed all the same.
    run = wugcheck({"--fix-count", "--quiet", "wug1.dat"});
    EXPECT_EQ(
        run.out,
        "wug1.dat:1: note: count line changed from 5 to 2\n"
        "wug1.dat:5: error: the last WUG, WUG 2, has no closing separator line: wugsum counts 1 WUG where "
        "vornwug shows 2 WUGs\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file("wug1.dat"), "2\r\n;\r\nA\r\n;\r\nB\r\n");
}

TEST_F(WugcheckRun, FixCountRefusesWhatNoCountMends) {
    struct Case {
        std::string data;
        std::string why;
    };
    const Case cases[] = {
        {"", "the file holds no WUGs"},
        {"\r\n \r\n", "the file holds no WUGs"},
        {"3\r\n", "the file holds no WUGs"},
        {[] {
             // A 16-bit count reaches at most 32768, as -32768, so no count line can be right for
             // 40000 WUGs. Each x is a line of its own and thereby a WUG under --type 1.
             std::string lines = "1\r\n";
             for (int i = 0; i < 40000; ++i) lines += "x\r\n";
             return lines;
         }(),
         "the file holds more WUGs than vornwug can draw from (32768)"},
    };
    for (const Case& c : cases) {
        clear();
        write_file("wug1.dat", c.data);
        const Outcome run = wugcheck({"--fix-count", "--quiet", "--type", "1", "wug1.dat"});
        // The refusal goes to the error output, while the finding on the count still goes to the
        // standard one. The status is 1, as for any error found, not the 2 of a file that cannot
        // be read.
        EXPECT_EQ(run.err, "wugcheck: wug1.dat: count line not changed: " + c.why + "\n");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("wug1.dat:1: error: "), std::string::npos) << run.out;
        EXPECT_EQ(read_file("wug1.dat"), c.data);
        EXPECT_TRUE(temporary_files().empty());
        // Nor is --fix-count offered for it.
        const Outcome checked = wugcheck({"--quiet", "--type", "1", "wug1.dat"});
        // The error is still reported without the option, but must not advise --fix-count, which
        // would only refuse.
        EXPECT_NE(checked.out.find("wug1.dat:1: error: "), std::string::npos) << checked.out;
        EXPECT_EQ(checked.out.find("--fix-count"), std::string::npos) << checked.out;
    }
}

#ifndef _WIN32
// A small file system of our own, where the test may run out of room or
// make the folder read-only; root alone may mount one.
class Tmpfs {
  public:
    // The path is made absolute so that the unmounting still finds it if the current folder has
    // changed. If the user is not root, no mount is tried; then, or when the mount fails, the
    // folder stays an ordinary one and mounted() says so, which a test must ask before it relies
    // on the limits.
    Tmpfs(const fs::path& dir, const std::string& size) : dir_(fs::absolute(dir).string()) {
        fs::create_directories(dir_);
        mounted_ =
            running_as_root() &&
            std::system(
                ("mount -t tmpfs -o size=" + size + " wugcheck-test " + dir_ + " 2>/dev/null").c_str()) == 0;
    }
    // Runs when the test body ends, before the fixture is torn down, so the temporary folder is no
    // longer in use as a mount point when it is removed. A failure is recorded with the test, as a
    // destructor can neither return it nor well throw.
    ~Tmpfs() {
        if (mounted_ && std::system(("umount " + dir_).c_str()) != 0)
            ADD_FAILURE() << "cannot unmount " << dir_;
    }
    // The object stands for one mount; a copy would unmount the same folder a second time.
    Tmpfs(const Tmpfs&) = delete;
    Tmpfs& operator=(const Tmpfs&) = delete;

    [[nodiscard]] bool mounted() const noexcept { return mounted_; }
    // Keeps what the file system holds, so the files must be written before the call. Must be
    // asked of a mounted object only.
    bool read_only() { return std::system(("mount -o remount,ro " + dir_).c_str()) == 0; }

  private:
    std::string dir_;
    bool mounted_ = false;
};
#endif

TEST_F(WugcheckRun, FixCountLeavesAReadOnlyFileAsItWas) {
    const std::string data = "7\r\n;\r\nA\r\n;\r\n";
    // File permissions do not hold root back, so the refusal is brought about in two ways: by a
    // read-only file for other users, and by a read-only mount for root. Both must give the same
    // message.
    if (!running_as_root()) {
        write_file("wug1.dat", data);
        write_beside("wug1.dat");
        fs::permissions("wug1.dat", fs::perms::owner_read | fs::perms::group_read);
        const Outcome run = wugcheck({"--fix-count", "--quiet", "wug1.dat"});
        EXPECT_EQ(run.err, "wugcheck: wug1.dat: count line not changed: the file is read-only\n");
        EXPECT_EQ(
            run.out,
            "wug1.dat:1: error: the count line says 7; the file holds 1 WUG, so draws of WUGs 2 to 7 show "
            "nothing\n")
            << "--fix-count given is not offered again";
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(read_file("wug1.dat"), data);
        EXPECT_TRUE(temporary_files().empty());
        // Makes the file writable again so that the folder can be cleaned up: Windows refuses to
        // delete a read-only file.
        fs::permissions("wug1.dat", fs::perms::owner_read | fs::perms::owner_write);
        return;
    }
#ifndef _WIN32
    // Root may replace any file of its own; a read-only mount stops it.
    Tmpfs mount("ro", "1m");
    if (!mount.mounted()) GTEST_SKIP() << "running as root, but cannot mount a tmpfs to make read-only";
    write_file("ro/wug1.dat", data);
    write_beside("ro/wug1.dat");
    // Has to come after both writes, which would fail on the read-only mount.
    ASSERT_TRUE(mount.read_only());
    const Outcome run = wugcheck({"--fix-count", "--quiet", "ro/wug1.dat"});
    EXPECT_EQ(run.err, "wugcheck: ro/wug1.dat: count line not changed: the file is read-only\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file("ro/wug1.dat"), data);
    EXPECT_TRUE(temporary_files().empty());
#endif
}

TEST_F(WugcheckRun, FixCountLeavesTheFileAsItWasInAFullFolder) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a file system of its own to fill";
#else
    Tmpfs mount("full", "256k");
    if (!mount.mounted()) GTEST_SKIP() << "needs root to mount a small tmpfs to fill";
    // The count 1 is wrong for the nearly 4000 WUGs added, 26 bytes each, so there is something to
    // mend. At just over 100 KiB in a file system of 256 KiB, the datafile fits, and a second copy
    // of it cannot once the filler has taken what is left.
    std::string data = "1\r\n";
    while (data.size() < 100 * 1024) data += ";\r\na WUG to take up room\r\n";
    data += ";\r\n";
    write_file("full/wug1.dat", data);
    write_beside("full/wug1.dat");
    {
        // Every block the file system has left.
        std::FILE* filler = std::fopen("full/filler", "wb");
        ASSERT_NE(filler, nullptr);
        const std::string block(4096, 'f');
        // Flushing after each block hands it to the file system at once, so that a full one shows
        // here and ends the loop, not later when the file is closed.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() &&
               std::fflush(filler) == 0) {
        }
        (void)std::fclose(filler);
    }
    const Outcome run = wugcheck({"--fix-count", "--quiet", "full/wug1.dat"});
    // The message carries the system's own words for a full disk, taken from strerror() so that
    // they fit the platform. The datafile must be whole after this, which means that the new
    // content may not be written over it in place.
    EXPECT_EQ(run.err, "wugcheck: full/wug1.dat: count line not changed: writing the new file failed: " +
                           std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(read_file("full/wug1.dat"), data);
    EXPECT_TRUE(temporary_files().empty());
#endif
}

TEST_F(WugcheckRun, ExitsTwoForUsageAndFilesItCannotRead) {
    struct Case {
        std::vector<std::string_view> args;
        std::string err;
    };
    const std::string hint = "Try 'wugcheck --help' for more information.\n";
    // Mistakes in the command line end with the hint to --help; a name of unknown kind does not.
    // The file quotes.txt is never created, so its message must come from the name alone, before
    // any attempt to open it.
    const Case cases[] = {
        {{}, "wugcheck: FILE is required\n" + hint},
        {{"--type", "3", "wug1.dat"}, "wugcheck: --type: 1 (single-line) or 2 (multi-line), not 3\n" + hint},
        {{"--type", "x", "wug1.dat"}, "wugcheck: --type: 1 (single-line) or 2 (multi-line), not x\n" + hint},
        {{"--type"}, "wugcheck: --type: 1 required 1|2 missing\n" + hint},
        {{"--bogus", "wug1.dat"}, "wugcheck: --bogus: unknown option\n" + hint},
        {{"quotes.txt"},
         "wugcheck: quotes.txt: not a datafile (*.dat) nor a header or footer (*.wug); give --type to check "
         "it as "
         "a datafile\n"},
    };
    write_file("wug1.dat", multi({"A\r\n"}));
    write_beside("wug1.dat");
    for (const Case& c : cases) {
        const Outcome run = wugcheck(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }

    // Each option with its metavariable alone and a sentence, and examples
    // last, for an 80-column terminal.
    for (const std::string_view help : {"-h", "--help"}) {
        const Outcome got = wugcheck({help});
        EXPECT_EQ(got.status, 0);
        // Compared as a whole, so a new or reworded option has to be entered here as well.
        EXPECT_EQ(got.out,
                  "Checks WUG datafiles (*.dat) and header and footer files (*.wug) for what\n"
                  "vornwug and wugsum would get wrong.\n"
                  "Usage: wugcheck [OPTIONS] FILE...\n"
                  "\n"
                  "Arguments:\n"
                  "  FILE...                     The datafiles (*.dat) and header and footer files\n"
                  "                              (*.wug) to check.\n"
                  "\n"
                  "Options:\n"
                  "  -h,--help                   Show this help and exit.\n"
                  "  -t,--type 1|2               Check each FILE as a datafile of this layout, 1\n"
                  "                              single-line or 2 multi-line. Without it, only\n"
                  "                              *.dat files are datafiles, and the layout of each\n"
                  "                              is guessed.\n"
                  "  --fix-count                 Put the number of WUGs in place of each wrong\n"
                  "                              count, changing no other byte.\n"
                  "  -q,--quiet                  Print the findings only, without the summary\n"
                  "                              lines.\n"
                  "  --version                   Show the version and exit.\n"
                  "\n"
                  "Examples: wugcheck *.dat *.wug; wugcheck --fix-count wug1.dat\n");
        EXPECT_EQ(got.err, "");
    }
    Outcome run = wugcheck({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string("wugcheck ") + WUG_VERSION + "\n");

    // The other files are still checked; the worst status wins.
    write_file("bad.dat", multi({"A\r\n"}, "4"));
    fs::create_directory("folder.dat");
    // Four files, four outcomes: missing, wrong count, a folder, and a clean one. Their statuses
    // 2, 1, 2 and 0 give 2 for the run. The name bad.dat has no number, so no header or footer is
    // looked for and the count is its one finding.
    run = wugcheck({"--quiet", "missing.dat", "bad.dat", "folder.dat", "wug1.dat"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "wugcheck: missing.dat: " + std::string(std::strerror(ENOENT)) +
                           "\nwugcheck: folder.dat: not a regular file\n");
    EXPECT_EQ(run.out,
              "bad.dat:1: error: the count line says 4; the file holds 1 WUG, so draws of WUGs 2 to 4 show "
              "nothing" +
                  fix_puts(1) + "\n");
    // Without the two unreadable names the worst outcome is an error found in a file, so the
    // status drops to 1.
    run = wugcheck({"bad.dat", "wug1.dat"});
    EXPECT_EQ(run.status, 1);
}

TEST_F(WugcheckRun, FailsWhenStandardOutputFails) {
    write_file("wug1.dat", multi({"A\r\n"}));
    for (const bool writes : {true, false}) {
        StringSink out;
        StringSink err;
        out.fail_writes = writes;
        out.fail_flush = !writes;
        const std::vector<std::string_view> args = {"wugcheck", "wug1.dat"};
        EXPECT_EQ(run_wugcheck(args, out, err), 1);
    }
}

// The raw facts about every chunk, however the file arrives, against the
// text-mode rules applied plainly: the reader's and the lines followed from
// them.
TEST(LineTracker, MatchesEveryChunkToItsLineAndLineEnd) {
    // Collects the lines that hold a lone CR, each once. Looking at the last entry is enough to
    // avoid doubles, because the lines are reported in rising order. The expected list further
    // down is built by the same rule.
    class Lines {
      public:
        void lone_cr(std::uint64_t line) {
            if (lines.empty() || lines.back() != line) lines.push_back(line);
        }
        std::vector<std::uint64_t> lines;
    };
    // A fixed seed gives the same files on each run. The numbers are used directly with %, not
    // through a distribution, whose results may differ between standard libraries.
    std::mt19937 random(12);
    const std::string alphabet = "ab;\r\n\r\n \t\x1A\0x";
    for (int round = 0; round < 3000; ++round) {
        std::string raw;
        const int size = static_cast<int>(random() % 300);
        for (int i = 0; i < size; ++i) raw += alphabet[random() % alphabet.size()];
        // In every seventh round up to 199 letters go in front, so that the first word can be
        // longer than an 80-character chunk and later positions shift.
        if (round % 7 == 0) raw.insert(0, std::string(random() % 200, 'L'));
        // The text as the reader gives it, each LF marked with whether it was CR LF.
        std::string text;
        // Runs parallel to text, one entry for each character: for the bytes a, CR, LF, b the text
        // is a, LF, b and the marks are false, true, false. After the loop end is the place of the
        // first Ctrl-Z, or the size of raw if there is none.
        std::vector<bool> was_crlf;
        std::size_t end = 0;
        for (; end < raw.size() && raw[end] != '\x1A'; ++end) {
            const bool crlf = raw[end] == '\r' && end + 1 < raw.size() && raw[end + 1] == '\n';
            if (crlf) ++end;
            text += raw[end];
            was_crlf.push_back(crlf);
        }
        // Moves past the blank space and the first word, which the count's reading takes; the
        // first chunk begins there, in the middle of a line as a rule. A text of blanks alone
        // leaves pos at its end, and no chunk may follow.
        std::size_t pos = 0;
        while (pos < text.size() && test::is_space(text[pos])) ++pos;
        while (pos < text.size() && !test::is_space(text[pos])) ++pos;
        // Lines count from 1, and an LF belongs to the line it ends, since only the LFs before the
        // place are counted.
        const auto line_at = [&](std::size_t at) {
            return 1 + static_cast<std::uint64_t>(
                           std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
        };
        // Columns count from 0. In "ab", LF, "cd" the d is at 4, the LF before it at 2, and the
        // column is 4 - 2 - 1 = 1. The place 0 is treated apart because at - 1 would wrap round
        // there.
        const auto column_at = [&](std::size_t at) {
            const std::size_t line_end = text.rfind('\n', at == 0 ? std::string::npos : at - 1);
            return at == 0 || line_end == std::string::npos ? at : at - line_end - 1;
        };
        std::vector<std::uint64_t> lone;
        std::uint64_t lf = 0;
        std::uint64_t crlf = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Each CR still in text is a lone one, since those before an LF were dropped when text
            // was built.
            if (text[i] == '\r' && (lone.empty() || lone.back() != line_at(i))) lone.push_back(line_at(i));
            if (text[i] == '\n') ++(was_crlf[i] ? crlf : lf);
        }

        // The source hands out at most this many bytes at a time, from 1 to 90, so a CR may come
        // in one portion and its LF in the next, and a chunk may be put together from several.
        const std::size_t piece = 1 + random() % 90;
        MemorySource file(raw, piece);
        Lines observer;
        TextReader reader(file);
        const CountToken token = reader.read_count_token();
        // The lone CRs of the blank space before the count token, which the
        // token's reading takes.
        for (std::size_t i = 0; i < text.size() && test::is_space(text[i]); ++i) {
            if (text[i] == '\r') observer.lone_cr(line_at(i));
        }
        // Starts the tracker on the count's line, with the place in the file where that line
        // begins: the word's offset less its column. The first chunk's column can be found from
        // that although the reader has already gone past the start of the line.
        wugcheck::LineTracker lines(token.line, token.offset - token.column);
        // Line ends before the count are counted here by hand, because the tracker sees only the
        // chunks that come after it; the two counts are added up at the end.
        wugcheck::LineEndCounts lead_ends;
        for (std::size_t i = 0; i < text.size() && test::is_space(text[i]); ++i) {
            if (text[i] == '\n') lead_ends.add(was_crlf[i] ? LineEnd::crlf : LineEnd::lf, line_at(i));
        }
        Chunk chunk;
        while (reader.read_chunk(chunk)) {
            // The tracker carries the line and column from one chunk to the next, so it must be
            // given all chunks in order and each one once.
            const wugcheck::Piece got = lines.follow(chunk);
            if (chunk.has_lone_cr()) observer.lone_cr(got.line);
            ASSERT_EQ(got.line, line_at(pos)) << ::testing::PrintToString(raw);
            ASSERT_EQ(got.column, column_at(pos)) << ::testing::PrintToString(raw);
            pos += chunk.bytes().size();
            const bool ends = chunk.bytes().back() == '\n';
            // pos has already been moved on, so pos - 1 is the chunk's last character. A chunk
            // without an LF is a piece of a longer line, or the end of a text that has no last
            // line end.
            const LineEnd want = !ends ? LineEnd::none : was_crlf[pos - 1] ? LineEnd::crlf : LineEnd::lf;
            ASSERT_EQ(got.end, want) << ::testing::PrintToString(raw);
        }
        ASSERT_EQ(pos, text.size());
        // May be called only when the chunks are used up: it reads on from where the text ended
        // and needs the line reached by then, as a Ctrl-Z is reported on that line.
        const wugcheck::Tail tail = wugcheck::read_tail(reader, lines.line());
        ASSERT_FALSE(reader.failed());
        EXPECT_EQ(tail.ctrl_z, end < raw.size()) << ::testing::PrintToString(raw);
        if (tail.ctrl_z) {
            const std::string after = raw.substr(end + 1);
            EXPECT_EQ(tail.line, line_at(text.size()));
            // Blanks, line ends and further Ctrl-Zs do not count as text, so a file padded with
            // them after its end is not said to lose anything.
            EXPECT_EQ(tail.text_after, after.find_first_not_of(" \t\r\n\v\f\x1A") != std::string::npos);
            const std::size_t first_lf = after.find('\n');
            EXPECT_EQ(tail.rest_of_line,
                      after.substr(0, first_lf).find_first_not_of(" \t\r\n\v\f\x1A") != std::string::npos);
            // The first LF after the Ctrl-Z ends the Ctrl-Z's own line and is taken off; a last
            // line without an LF is added. For "x", LF, "y", LF, "z" that is 2 - 1 + 1 = 2 lines,
            // y and z. With no LF at all there is no line after it, and back() is not called on
            // what may be an empty string.
            const auto lfs = static_cast<std::uint64_t>(std::count(after.begin(), after.end(), '\n'));
            EXPECT_EQ(tail.lines_after, lfs == 0 ? 0 : lfs - 1 + (after.back() == '\n' ? 0 : 1))
                << ::testing::PrintToString(raw);
        }
        EXPECT_EQ(observer.lines, lone) << ::testing::PrintToString(raw);
        // Line ends after a Ctrl-Z belong in neither count: the expected ones were taken from
        // text, which stops before it.
        EXPECT_EQ(lead_ends.lf + lines.ends().lf, lf);
        EXPECT_EQ(lead_ends.crlf + lines.ends().crlf, crlf);
        // Reading the tail goes on to the real end of the file, so the number of bytes taken must
        // be all of them, with those after the Ctrl-Z.
        EXPECT_EQ(reader.source_bytes(), raw.size());
    }
}

TEST(TextReader, FindsTheCountTokenAndItsNumber) {
    // size covers the whole first word, number_size the sign and digits at its start, and written
    // the number's value without its sign. Line counts from 1, column and offset from 0.
    struct Case {
        std::string raw;
        bool found;
        std::uint64_t line, column;
        std::size_t offset, size;  // within `raw`
        std::uint64_t number_size, written;
    };
    const Case cases[] = {
        {"12 rest\r\n", true, 1, 0, 0, 2, 2, 12},
        {"\r\n\r\n \t-0070x\r\n", true, 3, 2, 6, 6, 5, 70},
        {"+\r\n", true, 1, 0, 0, 1, 0, 0},
        {"abc", true, 1, 0, 0, 3, 0, 0},
        {"\r\r\n 5", true, 2, 1, 4, 1, 1, 5},
        {" \r\n\x1A"
         "5",
         false, 0, 0, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0, 0, 0},
        {std::string(100, '0') + "123456789012345678901234567890", true, 1, 0, 0, 130, 130, UINT64_MAX},
        {std::string(100, '0') + "18446744073709551615", true, 1, 0, 0, 120, 120, UINT64_MAX},
        {"000018446744073709551614 x", true, 1, 0, 0, 24, 24, UINT64_MAX - 1},
    };
    for (const Case& c : cases) {
        // The same bytes one at a time, three at a time and all at once: the offsets may not
        // depend on how the file arrives.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
            MemorySource file(c.raw, piece);
            TextReader reader(file);
            const CountToken token = reader.read_count_token();
            EXPECT_EQ(token.found, c.found) << c.raw;
            // With no word found the other fields mean nothing and are not compared.
            if (!c.found) continue;
            EXPECT_EQ(token.line, c.line) << c.raw;
            EXPECT_EQ(token.column, c.column) << c.raw;
            EXPECT_EQ(token.offset, c.offset) << c.raw;
            EXPECT_EQ(token.size, c.size) << c.raw;
            EXPECT_EQ(token.number_size, c.number_size) << c.raw;
            EXPECT_EQ(token.written, c.written) << c.raw;
            // The 16-bit value is worked out from the word by the plain conversion, which stops at
            // the first character that is not part of the number; the reader must reach the same
            // without keeping the whole word, however long it is.
            EXPECT_EQ(token.value, to_int16(c.raw.substr(c.offset, c.size))) << c.raw;
            // The reader keeps at most the first 80 characters of the word, so for the words of
            // 120 and 130 digits only that much can be compared.
            EXPECT_EQ(token.head, c.raw.substr(c.offset, std::min<std::size_t>(c.size, 80))) << c.raw;
        }
    }
}

// The streaming width is the width visible_width() gives the whole line.
TEST(LineWidth, CountsAsVisibleWidthDoes) {
    std::mt19937 random(7);
    // Letters, blanks, colour and cursor codes, and escape sequences to be strung together at
    // random. The lone Ctrl-A and the unfinished ESC [ take the start of whichever atom follows as
    // their own, which makes combinations that the list does not spell out, and may also stand
    // open at the end of the line.
    const std::vector<std::string> atoms = {
        "a",       " ",          "\t",       "\r",    "\001h",        "\001l", "\001<",
        "\001[",   "\001\xFF",   "\001\x85", "\001'", "\001/",        "\xDB",  "\x1B[5C",
        "\x1B[2D", "\x1B[1;40H", "\x1B[3;f", "\x07",  "\x1B]0;t\x07", "\001",  "\x1B["};
    for (int round = 0; round < 2000; ++round) {
        std::string line;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i) line += atoms[random() % atoms.size()];
        display::LineWidth width;
        display::Parser parser(width);
        for (std::size_t at = 0; at < line.size();) {
            // Feeds 1 to 5 characters at a time, so codes and escape sequences are cut at any
            // point and the parser has to carry its state over. The last piece may be shorter than
            // asked for, as substr() stops at the end of the line.
            const std::size_t piece = 1 + random() % 5;
            parser.feed(std::string_view(line).substr(at, piece));
            at += piece;
        }
        // Tells the parser that the line is over, since a sequence may still be open; the width is
        // asked for only after this.
        parser.finish();
        EXPECT_EQ(width.widest(), display::visible_width(line)) << ::testing::PrintToString(line);
    }
}

}  // namespace
}  // namespace wug
