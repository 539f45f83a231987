#include "wugsum/wugsum.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"
#include "temp_dir.h"

namespace wug {
namespace {

namespace fs = std::filesystem;
using test::on_windows;
using test::Outcome;
using test::StringSink;
using test::write_file;

Outcome wugsum(std::vector<std::string_view> args) {
    return test::run_in_process("wugsum", std::move(args), [](auto all, auto& console, auto& err) {
        return run_wugsum(all, console, err);
    });
}

// The line standard error gets for a failure on a name in the current folder.
std::string line(std::string_view doing, std::string_view name, int error) {
    return "wugsum: " + std::string(doing) + " " + std::string(name) + " in " + fs::current_path().string() +
           ": " + std::strerror(error) + "\n";
}

std::string result(long total, std::string_view name) {
    return "\r\n\r\n\r\nThere is a total of " + std::to_string(total) + " WUGs in " + std::string(name) +
           "\r\n\r\n\r\n";
}

class WugsumRun : public test::InTempDir {};

TEST_F(WugsumRun, CountsTheEntries) {
    const std::string standard = "3\n;\nA\n;\nB\n;\nC\n;\n";
    struct Case {
        std::string_view what;
        std::string data;
        long total;
    };
    const Case cases[] = {
        {"standard layout", standard, 3},
        {"CR LF", "3\r\n;\r\nA\r\n;\r\nB\r\n;\r\nC\r\n;\r\n", 3},
        {"no newline after closing separator", "3\n;\nA\n;\nB\n;\nC\n;", 3},
        {"Ctrl-Z ends the text", standard + "\x1A;\n;\n;\n", 3},
        {"empty file", "", 0},
        {"count line only", "3\n", 0},
        {"single-line entries", "2\nfirst\nsecond\n", 0},
        {"count line that is a separator", ";2\n;\nA\n;\nB\n;\n", 3},
        {"81st character is ;", "1\n;\nA\n" + std::string(80, ';') + ";\n", 2},
        {"closing separator of 80 characters", "2\n;\nA\n;\nB\n" + std::string(80, ';') + "\n", 2},
        {"last line of 80 characters, no newline", "2\n;\nA\n;\nB\n" + std::string(80, ';'), 2},
        {"* separators", "2\n*\nA\n*\nB\n*\n", 2},
        {"one entry", "1\n;\nonly\n;\n", 1},
        {"zero byte hides a separator", std::string("1\n;\nA\n\0;\n;\n", 11), 1},
    };
    for (const Case& c : cases) {
        write_file("wugs.dat", c.data);
        const Outcome run = wugsum({"wugs.dat"});
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(run.out, result(c.total, "wugs.dat")) << c.what;
        EXPECT_EQ(run.err, "") << c.what;
    }
}

TEST_F(WugsumRun, CountsPast16Bits) {
    std::string data = "40000\r\n";
    for (int i = 0; i < 40000; ++i) data += ";\r\nentry\r\n";
    data += ";\r\n";
    write_file("big.dat", data);
    EXPECT_EQ(wugsum({"big.dat"}).out, result(40000, "big.dat"));
}

TEST_F(WugsumRun, NamesTheFileAsGiven) {
    std::filesystem::create_directory("sub");
    write_file("sub/100% wugs.dat", "1\n;\nx\n;\n");
    EXPECT_EQ(wugsum({"./sub/100% wugs.dat"}).out, result(1, "./sub/100% wugs.dat"));
}

TEST_F(WugsumRun, ShowsTheUsageScreen) {
    const std::string usage =
        "\r\n\r\n--------------------------------------------------------------\r\n"
        "WUGsum v1.00 - WUG counting the easy way\r\n"
        "--------------------------------------------------------------\r\n\r\n"
        "sample usage:\r\n~~~~~~~~~~~~~\r\nwugsum [input file]\r\n\r\n"
        "input file:\r\n~~~~~~~~~~~~\r\nthe name of the file containing the WUGs\r\n\r\n";
    // A wrong command line is a usage error; asked for, the screen is not.
    // Below it on standard error, what was wrong.
    struct Case {
        std::vector<std::string_view> args;
        int status;
        std::string_view why;
    };
    const Case cases[] = {
        {{}, 2, "wugsum: no arguments given, 1 needed\n"},
        {{"a", "b"}, 2, "wugsum: 2 arguments given, 1 needed\n"},
        {{"-h", "b"}, 2, "wugsum: 2 arguments given, 1 needed\n"},
        {{"-h"}, 0, ""},
        {{"--help"}, 0, ""},
        {{"--version", "b"}, 2, "wugsum: 2 arguments given, 1 needed\n"},
        {{"a", "--version"}, 2, "wugsum: 2 arguments given, 1 needed\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = wugsum(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.size() << " arguments";
        EXPECT_EQ(run.out, usage);
        EXPECT_EQ(run.err, c.why);
    }
}

// --version alone, as wugview, wugcheck and wugmake have it; a datafile of that name is
// counted as ./--version.
TEST_F(WugsumRun, ShowsTheVersionLine) {
    write_file("--version", "1\n;\nx\n;\n");
    const Outcome run = wugsum({"--version"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "wugsum 1.00\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(wugsum({"./--version"}).out, result(1, "./--version"));
}

// The name in the total as given, but for its control bytes: an escape
// sequence in it must not reach a terminal. Windows holds no such name.
TEST_F(WugsumRun, ShowsControlBytesOfTheNameInTheTotal) {
    if (on_windows) GTEST_SKIP() << "Windows takes no control byte in a file name";
    write_file("wug\x1b]0;t\a\x9b\xc2\x9b\xc3\xa9.dat", "1\n;\nx\n;\n");
    EXPECT_EQ(wugsum({"wug\x1b]0;t\a\x9b\xc2\x9b\xc3\xa9.dat"}).out, result(1, "wug?]0;t???\xc3\xa9.dat"));
}

// Each failure: its message on the console, unchanged, and the line on
// standard error that names the file as given, its folder and why.
TEST_F(WugsumRun, ReportsFilesThatCannotBeOpenedOrRead) {
    fs::create_directory("folder");
    struct Case {
        std::string_view name;
        std::string message;
        std::string error;
    };
    const Case cases[] = {
        {"missing.dat", "ERROR! Opening WUG file\a", line("cannot open", "missing.dat", ENOENT)},
        {"sub/missing.dat", "ERROR! Opening WUG file\a", line("cannot open", "sub/missing.dat", ENOENT)},
        // A folder fails at its first read on POSIX systems; it does not open on
        // Windows, which is said to be for a folder all the same.
        {"folder", on_windows ? "ERROR! Opening WUG file\a" : "ERROR! Reading WUG file\a",
         on_windows ? line("cannot open", "folder", EISDIR) : line("cannot read", "folder", EISDIR)},
        // A control byte shown as "?"; Windows holds no such name at all.
        {"wug\033[1m.dat", "ERROR! Opening WUG file\a",
         line("cannot open", "wug?[1m.dat", on_windows ? EINVAL : ENOENT)},
    };
    for (const Case& c : cases) {
        const Outcome run = wugsum({c.name});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, c.message) << c.name;
        EXPECT_EQ(run.err, c.error) << c.name;
    }
    // A name that starts at a root is its own folder.
    const std::string whole = (fs::current_path() / "missing.dat").string();
    EXPECT_EQ(wugsum({whole}).err, "wugsum: cannot open " + whole + ": " + std::strerror(ENOENT) + "\n");
}

// The line first, ended, then the message without a line end: a terminal
// that shows both keeps them apart.
TEST_F(WugsumRun, SaysWhyBeforeTheMessage) {
    StringSink both;
    const std::vector<std::string_view> args = {"wugsum", "missing.dat"};
    EXPECT_EQ(run_wugsum(args, both, both), 1);
    EXPECT_EQ(both.data, line("cannot open", "missing.dat", ENOENT) + "ERROR! Opening WUG file\a");
}

TEST_F(WugsumRun, AFailingConsoleFailsTheRun) {
    write_file("wugs.dat", "1\n;\nx\n;\n");
    StringSink console;
    console.fail_writes = true;
    StringSink errors;
    const std::vector<std::string_view> args = {"wugsum", "wugs.dat"};
    EXPECT_EQ(run_wugsum(args, console, errors), 1);
    EXPECT_EQ(errors.data, "");
}

}  // namespace
}  // namespace wug
