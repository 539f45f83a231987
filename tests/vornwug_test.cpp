/*
 * Runs vornwug in-process on real files in a fresh current folder and checks its status, both
 * output streams and the display file it writes. A typical test writes the datafile, header and
 * footer, gives the run a clock, and reads the output back. The clock is an argument, so which
 * entry is drawn can be fixed in advance. Expected displays are assembled by one helper and
 * expected error lines by another. The latter reads the current folder when it is called, so it
 * must be called while the folder is the one the run uses.
 */
#include "vornwug/vornwug.h"

#include <gtest/gtest.h>

#include "datafile/decimal.h"
#include "datafile/text_reader.h"
#include "display/frame.h"
#include "draws.h"
#include "reading_rules.h"
#include "support.h"
#include "temp_dir.h"
#include "vornwug/selection.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace wug {
namespace {

namespace fs = std::filesystem;
using test::clock_for;
using test::on_windows;
using test::Outcome;
using test::read_file;
using test::running_as_root;
using test::StringSink;
using test::write_file;

// A folder opens for reading on POSIX systems and fails at the first read;
// on Windows it does not open at all.
const std::string_view folder_read = on_windows ? "Opening" : "Reading";

// These come from the program's own frame, so checks built on them follow a change made there. The
// literals in WritesTheWholeDisplayFileByteForByte are what hold the frame's bytes themselves.
const std::string banner_bytes = test::crlf(display::frame::banner);
const std::string credit_bytes = test::crlf(display::frame::credit);

// Only the entry stands between the Ctrl-A colour codes and the reset. The header comes before
// them and the footer after, each exactly as its file has it apart from line ends.
std::string display(std::string_view header, std::string_view entry, std::string_view footer) {
    return banner_bytes + std::string(header) + "\001h\001b" + std::string(entry) + "\001n" +
           std::string(footer) + credit_bytes;
}

// Clock 0 is enough where the count is 1: whatever is drawn, the remainder by 1 is 0 and entry 1
// is chosen. Tests with more entries pass a clock of their own.
Outcome vornwug(std::vector<std::string_view> args, std::int64_t clock = 0) {
    return test::run_in_process("vornwug", std::move(args), [clock](auto all, auto& console, auto& err) {
        return run_vornwug(all, clock, console, err);
    });
}

// The line standard error gets for a failure on a name in the current folder.
std::string line(std::string_view doing, std::string_view name, std::string_view why) {
    // The name goes in byte for byte, while the program shows control bytes as question marks, so
    // a test with such names has to spell out its expected line.
    return "vornwug: " + std::string(doing) + " " + std::string(name) + " in " + fs::current_path().string() +
           ": " + std::string(why) + "\n";
}
std::string line(std::string_view doing, std::string_view name, int error) {
    return line(doing, name, std::strerror(error));
}

// Fixed numbers hold the sequence itself, not just its repeatability. The entry is the remainder
// of the draw by the count, plus one: 38 by 5 leaves 3, so entry 4, and 41 leaves 1, so entry 2. A
// count of -5 also gives 4, as the remainder takes the sign of the draw.
TEST(Generator, DrawsAsItAlwaysHas) {
    EXPECT_EQ(vornwug::Generator(0).draw(), 38);
    EXPECT_EQ(vornwug::Generator(1).draw(), 41);
    EXPECT_EQ(vornwug::entry_number(vornwug::Generator(0).draw(), 5), 4);
    EXPECT_EQ(vornwug::entry_number(vornwug::Generator(1).draw(), 5), 2);
    EXPECT_EQ(vornwug::entry_number(vornwug::Generator(0).draw(), -5), 4);
    // Only the low 16 bits of the clock seed it, negative clocks included.
    EXPECT_EQ(vornwug::Generator(1'700'000'000).draw(), vornwug::Generator(1'700'000'000 + 3 * 65536).draw());
    EXPECT_EQ(vornwug::Generator(-1).draw(), vornwug::Generator(65535).draw());
    // Clock 30091 gives the largest draw used here. With a count of -32768 the remainder is 32767
    // and the entry 32768, one more than a signed 16-bit number can hold, so the entry needs a
    // wider type.
    EXPECT_EQ(vornwug::Generator(30091).draw(), 32767);
    EXPECT_EQ(vornwug::entry_number(32767, -32768), 32768);
}

class VornwugRun : public test::InTempDir {
  protected:
    // Header and footer are written even when empty, because a run fails if either is absent. The
    // number is text, so "07" makes wug07.dat. Existing files are overwritten, which lets a loop
    // call this again for each case.
    void files(std::string_view data, std::string_view header = "", std::string_view footer = "",
               std::string_view number = "1") {
        write_file("wug" + std::string(number) + ".dat", data);
        write_file("header" + std::string(number) + ".wug", header);
        write_file("footer" + std::string(number) + ".wug", footer);
    }
};

TEST_F(VornwugRun, WritesTheWholeDisplayFileByteForByte) {
    files("1\r\nHello\r\n");
    const Outcome run = vornwug({"out.msg", "1", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    const std::string out = read_file("out.msg");
    // The first 100 bytes and the last 28 are frame. Between them stand 4 bytes of colour codes, 7
    // of "Hello" with its CR LF, and 2 of reset: 100 + 4 + 7 + 2 + 28 = 141.
    EXPECT_EQ(out.size(), 141u);
    EXPECT_EQ(out, display("", "Hello\r\n", ""));
    EXPECT_EQ(out.substr(0, 100), std::string("\001l\001n\001gVorn\001hWUG\001n\001g! \001h\001yv1.00\001k") +
                                      std::string(59, ' ') + "wDu\001n\r\n\r\n");
    EXPECT_EQ(out.substr(out.size() - 28), "\001m\001hV\001n\001morn\001hL\001n\001mabs\r\n\r\n\001n");

    // The percent sign must come through unformatted, and a footer without a line end gets none
    // added: the credit follows straight after it.
    files("1\r\nHello\r\n", "\001h\001cHeader 100%\r\n", "\001yFooter, no newline");
    ASSERT_EQ(vornwug({"out.msg", "1", "1"}).status, 0);
    EXPECT_EQ(read_file("out.msg"),
              display("\001h\001cHeader 100%\r\n", "Hello\r\n", "\001yFooter, no newline"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"footer1.wug", "header1.wug", "out.msg", "wug1.dat"}));
}

TEST_F(VornwugRun, WritesExactlyTheChosenEntry) {
    struct Case {
        std::string_view what;
        std::string_view type;
        std::string data;
        // Counted from 1, and turned into a clock that draws it.
        std::int32_t entry;
        std::string written;
    };
    // One line of 100 characters serves as two entries, since a single-line entry is read in parts
    // of at most 80: entry 1 is the 80 L's with no line end, entry 2 the 20 M's with theirs.
    const std::string long_line = std::string(80, 'L') + std::string(20, 'M') + "\r\n";
    // In the multi-line layout an entry is what stands between two lines that start with ; or *,
    // so in the first such case entry 1 is A1 and A2. Text before the first separator is skipped,
    // and the end of the file closes the last entry. An entry past the end of the data comes out
    // empty and the run still succeeds. The texts with a zero byte give their length, 14, because
    // a string built from a plain literal would stop at that byte.
    const Case cases[] = {
        {"single, middle line", "1", "3\r\nalpha\r\nbeta\r\ngamma\r\n", 2, "beta\r\n"},
        {"single, last line", "1", "3\r\nalpha\r\nbeta\r\ngamma\r\n", 3, "gamma\r\n"},
        {"multi, two lines", "2", "2\r\n;\r\nA1\r\nA2\r\n;\r\nB1\r\n;\r\n", 1, "A1\r\nA2\r\n"},
        {"multi, last entry", "2", "2\r\n;\r\nA1\r\nA2\r\n;\r\nB1\r\n;\r\n", 2, "B1\r\n"},
        {"multi, * separators", "2", "2\r\n*\r\nA\r\n* free text\r\nB\r\n*\r\n", 2, "B\r\n"},
        {"multi, no closing separator", "2", "2\r\n;\r\nA1\r\n;\r\nB1\r\n", 2, "B1\r\n"},
        {"multi, no closing separator nor newline", "2", "2\r\n;\r\nA1\r\n;\r\nB1", 2, "B1"},
        {"multi, empty entry", "2", "2\r\n;\r\n;\r\nB\r\n;\r\n", 1, ""},
        {"multi, preamble never shown", "2", "1\r\npreamble\r\n;\r\nonly\r\n;\r\n", 1, "only\r\n"},
        {"single, count above lines", "1", "5\r\nx\r\ny\r\n", 3, ""},
        {"single, count above lines 2", "1", "5\r\nx\r\ny\r\n", 5, ""},
        {"single, no newline at end", "1", "5\r\nx\r\ny", 3, ""},
        {"single, count line only", "1", "4\r\n", 1, ""},
        {"single, count line only 2", "1", "4\r\n", 4, ""},
        {"count only, no newline", "2", "4", 1, ""},
        {"single, long line first part", "1", "2\r\n" + long_line, 1, std::string(80, 'L')},
        {"single, long line rest", "1", "2\r\n" + long_line, 2, std::string(20, 'M') + "\r\n"},
        {"single, zero byte entry", "1", std::string("2\r\n\0abc\r\nxyz\r\n", 14), 1, ""},
        {"single, after zero byte", "1", std::string("2\r\n\0abc\r\nxyz\r\n", 14), 2, "xyz\r\n"},
        {"lone CR kept", "1", "1\r\nA\r\r\n", 1, "A\r\r\n"},
        {"percent verbatim", "1", "1\r\n%s %d 100%\r\n", 1, "%s %d 100%\r\n"},
        {"bare LF lines", "2", "1\n;\nunix\n;\n", 1, "unix\r\n"},
        {"Ctrl-Z ends the text", "2", "2\r\n;\r\nA\r\n;\r\nB\r\n\x1A;\r\nC\r\n", 2, "B\r\n"},
        {"count token of 200 characters", "1", std::string(197, '0') + "003\r\na\r\nb\r\nc\r\n", 3, "c\r\n"},
        {"type 2x is multi-line", "2x", "1\r\n;\r\nm\r\n;\r\n", 1, "m\r\n"},
    };
    for (const Case& c : cases) {
        files(c.data, "H\r\n", "F\r\n");
        // The count is read with the same reader class the datafiles are meant for, not repeated
        // in the table, because clock_for must work with the number the draw is divided by. That
        // covers the 200-character token and the count without a line end.
        const std::int16_t count = [&] {
            MemorySource source{c.data};
            TextReader reader(source);
            return reader.read_count_token().value;
        }();
        const Outcome run = vornwug({"out.msg", c.type, "1"}, clock_for(c.entry, count));
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(read_file("out.msg"), display("H\r\n", c.written, "F\r\n")) << c.what;
    }
}

TEST_F(VornwugRun, ReachesTheLastOfTheLargestCounts) {
    std::string lines;
    for (int i = 1; i <= 32768; ++i) lines += "line " + std::to_string(i) + "\r\n";
    struct Case {
        std::string_view count;
        std::int32_t entry;
    };
    // As a signed 16-bit number 32768 wraps to -32768, so both spellings give the same count and
    // both reach entry 32768. With 32767 the last line of the data is beyond the count, and the
    // ends of the range are entries 1 and 32767.
    for (const Case c :
         {Case{"32768", 32768}, Case{"-32768", 32768}, Case{"32767", 32767}, Case{"32767", 1}}) {
        files(std::string(c.count) + "\r\n" + lines);
        const std::int64_t clock = clock_for(c.entry, to_int16(c.count));
        ASSERT_EQ(vornwug({"out.msg", "1", "1"}, clock).status, 0);
        EXPECT_EQ(read_file("out.msg"), display("", "line " + std::to_string(c.entry) + "\r\n", ""))
            << c.count;
    }
    std::string blocks;
    for (int i = 1; i <= 32768; ++i) blocks += ";\r\nentry " + std::to_string(i) + "\r\n";
    files("32768\r\n" + blocks + ";\r\n");
    // Clock 30091 draws 32767, the largest draw, so the last of the 32768 blocks has to be found
    // by passing all the separators before it.
    ASSERT_EQ(vornwug({"out.msg", "2", "1"}, 30091).status, 0);
    EXPECT_EQ(read_file("out.msg"), display("", "entry 32768\r\n", ""));
}

TEST_F(VornwugRun, SameSecondSameEntry) {
    files("9\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
    ASSERT_EQ(vornwug({"a.msg", "1", "1"}, 1'766'400'000).status, 0);
    // A clock 65536 seconds later has the same low 16 bits, hence the same seed and the same one
    // of the nine entries.
    ASSERT_EQ(vornwug({"b.msg", "1", "1"}, 1'766'400'000 + 65536).status, 0);
    EXPECT_EQ(read_file("a.msg"), read_file("b.msg"));
}

// A wrong command line is a usage error (status 2), so a mistyped timed
// event does not pass for a renewed display; asked for, the screen is not.
TEST_F(VornwugRun, ShowsTheUsageScreenAndTouchesNothing) {
    struct Case {
        std::vector<std::string_view> args;
        int status;
        // The line on standard error that says what was wrong.
        std::string_view why;
    };
    // The number of arguments is judged first: -h and --help count as requests only when alone.
    // The type is judged after it wraps to 16 bits, so 65539 is refused as 3, yet the message
    // quotes it as typed, with ESC and BEL shown as question marks.
    const Case cases[] = {
        {{}, 2, "vornwug: no arguments given, 3 needed\n"},
        {{"out.msg", "1"}, 2, "vornwug: 2 arguments given, 3 needed\n"},
        {{"out.msg", "1", "1", "x"}, 2, "vornwug: 4 arguments given, 3 needed\n"},
        {{"out.msg", "3", "1"}, 2, "vornwug: the datafile type must be 1 or 2, not \"3\"\n"},
        {{"out.msg", "0", "1"}, 2, "vornwug: the datafile type must be 1 or 2, not \"0\"\n"},
        {{"out.msg", "-1", "1"}, 2, "vornwug: the datafile type must be 1 or 2, not \"-1\"\n"},
        {{"out.msg", "x", "1"}, 2, "vornwug: the datafile type must be 1 or 2, not \"x\"\n"},
        {{"out.msg", "65539", "1"}, 2, "vornwug: the datafile type must be 1 or 2, not \"65539\"\n"},
        {{"out.msg", "\x1b]0;x\a", "1"}, 2, "vornwug: the datafile type must be 1 or 2, not \"?]0;x?\"\n"},
        {{"-h"}, 0, ""},
        {{"--help"}, 0, ""},
        {{"-h", "1"}, 2, "vornwug: 2 arguments given, 3 needed\n"},
        {{"--help", "x", "y", "z"}, 2, "vornwug: 4 arguments given, 3 needed\n"},
        {{"-help"}, 2, "vornwug: 1 argument given, 3 needed\n"},
        {{"out.msg"}, 2, "vornwug: 1 argument given, 3 needed\n"},
        {{"--version", "1"}, 2, "vornwug: 2 arguments given, 3 needed\n"},
        {{"--version", "x", "y", "z"}, 2, "vornwug: 4 arguments given, 3 needed\n"},
        {{"-version"}, 2, "vornwug: 1 argument given, 3 needed\n"},
    };
    const std::string usage =
        "\r\n\r\n--------------------------------------------------------------\r\n"
        "VornWUG v1.00 - WUG display program for Synchronet BBS Systems\r\n"
        "--------------------------------------------------------------\r\n\r\n"
        "sample usage:\r\n~~~~~~~~~~~~~\r\nvornwug [output file] [datafile type] [wugfile number]\r\n\r\n"
        "output file:\r\n~~~~~~~~~~~~\r\nthe name of the output file\r\n\r\n"
        "datafile type:\r\n~~~~~~~~~~~~~~\r\n1 for single line WUGs\r\n2 for multiline WUGs\r\n\r\n"
        "wugfile number:\r\n~~~~~~~~~~~~~~~\r\nthe datafile number being used\r\n"
        "eg. -  wug1.dat, header1.wug, footer1.wug\r\n";
    // With usable input files and an old display in place, a run that went ahead in spite of its
    // arguments would show up as a changed out.msg.
    files("1\r\nx\r\n");
    write_file("out.msg", "old display");
    for (const Case& c : cases) {
        const Outcome run = vornwug(c.args);
        const std::string line = c.args.empty() ? "(none)" : std::string(c.args.front());
        EXPECT_EQ(run.status, c.status) << line << " and " << c.args.size() << " arguments";
        EXPECT_EQ(run.out, usage) << line;
        EXPECT_EQ(run.err, c.why) << line;
        EXPECT_EQ(read_file("out.msg"), "old display") << line;
    }
    EXPECT_EQ(listing(), (std::vector<std::string>{"footer1.wug", "header1.wug", "out.msg", "wug1.dat"}));
}

// --version alone, as wugview, wugcheck and wugmake have it (with anything more it is
// a wrong command line, above).
TEST_F(VornwugRun, ShowsTheVersionLine) {
    files("1\r\nx\r\n");
    const Outcome run = vornwug({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "vornwug 1.00\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(listing(), (std::vector<std::string>{"footer1.wug", "header1.wug", "wug1.dat"}));
}

// The type is a signed 16-bit number: 65538 wraps to 2, the multi-line layout.
TEST_F(VornwugRun, ReadsTheTypeAsA16BitNumber) {
    // The layout tells the types apart: read as type 1, this file would give the line ";" as its
    // first entry and not "multi".
    files("1\r\n;\r\nmulti\r\n;\r\n");
    const Outcome run = vornwug({"out.msg", "65538", "1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(read_file("out.msg"), display("", "multi\r\n", ""));
}

TEST_F(VornwugRun, UsesTheWugfileNumberAsTyped) {
    files("1\r\nzero seven\r\n", "", "", "07");
    ASSERT_EQ(vornwug({"out.msg", "1", "07"}).status, 0);
    EXPECT_EQ(read_file("out.msg"), display("", "zero seven\r\n", ""));

    // The name made from this number is 5007 characters long, more than common file systems take,
    // so the open must fail cleanly with the whole name in the error line. A search back from
    // position 0 matches only at the start, which leaves the system's own reason out of the
    // comparison.
    const std::string very_long(5000, '9');
    const Outcome run = vornwug({"out.msg", "1", very_long});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "ERROR! Opening wug.dat\a");
    EXPECT_EQ(run.err.rfind("vornwug: cannot open wug" + very_long + ".dat in ", 0), 0u);
}

// Every failure: its message at its step, the line on standard error that
// names the file as opened, its folder and why, status 1, the old display
// intact and no temporary file left behind.
TEST_F(VornwugRun, EveryFailureLeavesTheDisplayFileAsItWas) {
    struct Case {
        std::string_view what;
        std::function<void()> arrange;
        // The console message names the file without its number, wug.dat for wug1.dat; the number
        // appears only in the error line.
        std::string message;
        std::string error;  // the line on standard error, with the test's folder
    };
    // A folder fails at its first read on POSIX systems, at its open on Windows.
    const auto folder_error = [](std::string_view name) {
        // Windows opens no folder, and is said to say why as POSIX does.
        return on_windows ? line("cannot open", name, EISDIR) : line("cannot read", name, EISDIR);
    };
    // A word, an empty or blank file and 65536, whose low 16 bits are all zero, come to a count of
    // 0 just as a written 0 does, so they share this line.
    const std::string no_wugs = line("cannot draw a WUG from", "wug1.dat", "its count line comes to 0");
    const Case cases[] = {
        {"no datafile", [] { fs::remove("wug1.dat"); }, "ERROR! Opening wug.dat\a",
         line("cannot open", "wug1.dat", ENOENT)},
        {"no header", [] { fs::remove("header1.wug"); }, "ERROR! Opening header.wug\a",
         line("cannot open", "header1.wug", ENOENT)},
        {"no footer", [] { fs::remove("footer1.wug"); }, "ERROR! Opening footer.wug\a",
         line("cannot open", "footer1.wug", ENOENT)},
        {"datafile is a directory",
         [] {
             fs::remove("wug1.dat");
             fs::create_directory("wug1.dat");
         },
         std::string("ERROR! ") + std::string(folder_read) + " wug.dat\a", folder_error("wug1.dat")},
        {"header is a directory",
         [] {
             fs::remove("header1.wug");
             fs::create_directory("header1.wug");
         },
         std::string("ERROR! ") + std::string(folder_read) + " header.wug\a", folder_error("header1.wug")},
        {"footer is a directory",
         [] {
             fs::remove("footer1.wug");
             fs::create_directory("footer1.wug");
         },
         std::string("ERROR! ") + std::string(folder_read) + " footer.wug\a", folder_error("footer1.wug")},
        {"count 0", [] { write_file("wug1.dat", "0\r\n;\r\na\r\n;\r\n"); }, "ERROR! No WUGs in wug.dat\a",
         no_wugs},
        {"count word", [] { write_file("wug1.dat", "many\r\n;\r\na\r\n;\r\n"); },
         "ERROR! No WUGs in wug.dat\a", no_wugs},
        {"count 65536", [] { write_file("wug1.dat", "65536\r\n;\r\na\r\n;\r\n"); },
         "ERROR! No WUGs in wug.dat\a", no_wugs},
        {"empty datafile", [] { write_file("wug1.dat", ""); }, "ERROR! No WUGs in wug.dat\a", no_wugs},
        {"blank datafile", [] { write_file("wug1.dat", " \r\n\r\n"); }, "ERROR! No WUGs in wug.dat\a",
         no_wugs},
        {"output read-only", [] { fs::permissions("news.msg", fs::perms::owner_read); },
         "ERROR! Opening Output file\a", line("cannot create", "news.msg", EACCES)},
    };
    for (const Case& c : cases) {
        // Root may write any file, as a plain open for writing would.
        if (c.message == "ERROR! Opening Output file\a" && running_as_root()) continue;
        // Earlier cases remove files or put folders in their place, and files() could not write
        // wug1.dat over a folder of that name. Each case therefore starts from an empty folder.
        for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
        files("2\r\n;\r\nfirst\r\n;\r\nsecond\r\n;\r\n", "head\r\n", "foot\r\n");
        write_file("news.msg", "yesterday's display");
        c.arrange();
        // Taken after arrange, since that step may itself remove a name; the later comparison then
        // shows only what the run did.
        const auto before = listing();
        const Outcome run = vornwug({"news.msg", "2", "1"});
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, c.message) << c.what;
        EXPECT_EQ(run.err, c.error) << c.what;
        EXPECT_EQ(read_file("news.msg"), "yesterday's display") << c.what;
        EXPECT_EQ(listing(), before) << c.what;
        fs::permissions("news.msg", fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST_F(VornwugRun, ReportsOutputsThatCannotBeCreated) {
    files("1\r\nx\r\n");
    fs::create_directory("dir.msg");
    write_file("plain", "a file");
    struct Case {
        std::string_view output;
        int error;
    };
    // Each name fails for a different cause: a folder in the file's place, a folder that does not
    // exist, a plain file used as a folder, and an empty name. The last leaves two spaces in a row
    // in the expected line.
    for (const Case c : {Case{"dir.msg", EISDIR}, Case{"missing/out.msg", ENOENT},
                         Case{"plain/out.msg", ENOTDIR}, Case{"", ENOENT}}) {
        const Outcome run = vornwug({c.output, "1", "1"});
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_EQ(run.out, "ERROR! Opening Output file\a") << c.output;
        EXPECT_EQ(run.err, line("cannot create", c.output, c.error)) << c.output;
    }
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"dir.msg", "footer1.wug", "header1.wug", "plain", "wug1.dat"}));
    // The listing covers only the top folder, so a temporary file left inside dir.msg has to be
    // looked for here.
    EXPECT_TRUE(fs::is_empty("dir.msg"));
}

TEST_F(VornwugRun, KeepsTheModeOfTheFileItReplaces) {
    files("1\r\nx\r\n");
    write_file("kept.msg", "old");
    // On POSIX systems this is 0640, unlike the 0644 a new file gets under the common umask of
    // 022, so a lost mode would show. Elsewhere the mode the file already has is kept as the one
    // to expect.
    const fs::perms mode = on_windows
                               ? fs::status("kept.msg").permissions()
                               : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    fs::permissions("kept.msg", mode);
    ASSERT_EQ(vornwug({"kept.msg", "1", "1"}).status, 0);
    EXPECT_EQ(fs::status("kept.msg").permissions(), mode);
    EXPECT_EQ(read_file("kept.msg"), display("", "x\r\n", ""));
}

#ifndef _WIN32
TEST_F(VornwugRun, CreatesAsAnyFileFollowsLinksAndWritesDevices) {
    files("1\r\nx\r\n");
    // With this umask a file asked for with 0666 gets 0644. The umask belongs to the whole
    // process, so the old value is put back after the run.
    const mode_t mask = ::umask(022);
    ASSERT_EQ(vornwug({"new.msg", "1", "1"}).status, 0);
    ::umask(mask);
    EXPECT_EQ(fs::status("new.msg").permissions(), static_cast<fs::perms>(0644));

    fs::create_directory("text");
    write_file("text/real.msg", "old");
    // Output through a link must change the file it points to; replacing the link's own name would
    // leave real.msg old and turn the link into a plain file.
    fs::create_symlink("text/real.msg", "link.msg");
    ASSERT_EQ(vornwug({"link.msg", "1", "1"}).status, 0);
    EXPECT_TRUE(fs::is_symlink("link.msg"));
    EXPECT_EQ(read_file("text/real.msg"), display("", "x\r\n", ""));

    // Here the target does not exist yet, so the run has to create it where the link points and
    // leave the link as it is.
    fs::create_symlink("text/dangling.msg", "dangling.msg");
    ASSERT_EQ(vornwug({"dangling.msg", "1", "1"}).status, 0);
    EXPECT_TRUE(fs::is_symlink("dangling.msg"));
    EXPECT_EQ(read_file("text/dangling.msg"), display("", "x\r\n", ""));

    EXPECT_EQ(vornwug({"/dev/null", "1", "1"}).status, 0);
    // Linux lets /dev/full be opened but fails writes to it with ENOSPC, so this reaches the
    // failure at writing, a later step than opening.
    const Outcome full = vornwug({"/dev/full", "1", "1"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.out, "ERROR! Writing Output file\a");
    // A name that starts at a root is its own folder.
    EXPECT_EQ(full.err, "vornwug: cannot write /dev/full: " + std::string(std::strerror(ENOSPC)) + "\n");
}

// The names and the folder as any message shows a name from outside, and a
// folder that is gone said to be the current one.
TEST_F(VornwugRun, ShowsNamesAndFoldersWithoutControlBytes) {
    fs::create_directory("a\033[2Jb");
    fs::current_path("a\033[2Jb");
    const std::string folder = (dir() / "a?[2Jb").string();
    const Outcome data = vornwug({"out.msg", "1", "\t"});
    EXPECT_EQ(data.out, "ERROR! Opening wug.dat\a");
    EXPECT_EQ(data.err, "vornwug: cannot open wug?.dat in " + folder + ": " + std::strerror(ENOENT) + "\n");
    // The first run had no input files and stopped at the datafile. These let the second one get
    // as far as creating its output.
    files("1\r\nx\r\n");
    const Outcome output = vornwug({"no\rsuch/out.msg", "1", "1"});
    EXPECT_EQ(output.out, "ERROR! Opening Output file\a");
    EXPECT_EQ(output.err,
              "vornwug: cannot create no?such/out.msg in " + folder + ": " + std::strerror(ENOENT) + "\n");
    // POSIX lets a process's current folder be removed. After that its path cannot be asked for
    // and names relative to it no longer open, hence ENOENT for wug1.dat and the wording without a
    // path.
    fs::remove_all(dir() / "a\033[2Jb");
    const Outcome gone = vornwug({"out.msg", "1", "1"});
    fs::current_path(dir());
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.out, "ERROR! Opening wug.dat\a");
    EXPECT_EQ(gone.err, "vornwug: cannot open wug1.dat in the current folder: " +
                            std::string(std::strerror(ENOENT)) + "\n");
}
#endif

TEST_F(VornwugRun, NamesAWholePathWithoutTheFolder) {
    files("1\r\nx\r\n");
    const std::string output = (dir() / "missing" / "out.msg").string();
    const Outcome run = vornwug({output, "1", "1"});
    EXPECT_EQ(run.out, "ERROR! Opening Output file\a");
    EXPECT_EQ(run.err, "vornwug: cannot create " + output + ": " + std::strerror(ENOENT) + "\n");
}

// Standard error is told first and its line ends: the console's message has
// no line end, so on a terminal that shows both, a line after it would be
// glued to it.
TEST_F(VornwugRun, SaysWhyBeforeTheMessage) {
    // One sink takes both streams, so the order of its bytes is the order of the writes.
    StringSink both;
    const std::vector<std::string_view> args = {"vornwug", "out.msg", "1", "1"};
    EXPECT_EQ(run_vornwug(args, 0, both, both), 1);
    EXPECT_EQ(both.data, line("cannot open", "wug1.dat", ENOENT) + "ERROR! Opening wug.dat\a");
}

// Memory that runs out while the line is told: standard error says so, and
// the console still gets the message of the step.
TEST_F(VornwugRun, SaysMemoryRanOut) {
    class OutOfMemory final : public ByteSink {
      public:
        // Only the first write throws. The flag is set before the throw, so the next write, which
        // reports the lack of memory, gets through and is all that data holds.
        bool write(std::span<const char> bytes) override {
            if (!thrown) {
                thrown = true;
                throw std::bad_alloc();
            }
            data.append(bytes.data(), bytes.size());
            return true;
        }
        bool flush() override { return true; }
        bool thrown = false;
        std::string data;
    };
    StringSink console;
    OutOfMemory errors;
    const std::vector<std::string_view> args = {"vornwug", "out.msg", "1", "1"};
    EXPECT_EQ(run_vornwug(args, 0, console, errors), 1);
    EXPECT_EQ(errors.data, "vornwug: memory ran out\n");
    EXPECT_EQ(console.data, "ERROR! Opening wug.dat\a");
}

TEST_F(VornwugRun, MayReplaceOneOfItsOwnInputs) {
    files("1\r\nx\r\n", "old header\r\n");
    // The output name is also the header's, so the header must be read in full before the file is
    // replaced; the old text is then found inside the new display.
    ASSERT_EQ(vornwug({"header1.wug", "1", "1"}).status, 0);
    EXPECT_EQ(read_file("header1.wug"), display("old header\r\n", "x\r\n", ""));
}

TEST_F(VornwugRun, AFailingConsoleFailsTheRun) {
    files("1\r\nx\r\n");
    StringSink console;
    // A run that succeeds writes nothing to the console, so the failed flush alone must turn the
    // status to 1, with nothing on standard error.
    console.fail_flush = true;
    StringSink errors;
    const std::vector<std::string_view> args = {"vornwug", "out.msg", "1", "1"};
    EXPECT_EQ(run_vornwug(args, 0, console, errors), 1);
    EXPECT_EQ(errors.data, "");
    // A usage error still says what was wrong.
    StringSink usage_console;
    // Here the usage screen itself cannot be written, and the status is 1 in place of the usual 2.
    // The errors sink is still empty from the first run, so it can be used again.
    usage_console.fail_writes = true;
    const std::vector<std::string_view> usage_args = {"vornwug"};
    EXPECT_EQ(run_vornwug(usage_args, 0, usage_console, errors), 1);
    EXPECT_EQ(errors.data, "vornwug: no arguments given, 3 needed\n");
}

}  // namespace
}  // namespace wug
