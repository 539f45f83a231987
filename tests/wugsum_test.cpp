#include "wugsum/wugsum.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support.h"
#include "temp_dir.h"

namespace wug {
namespace {

using test::StringSink;
using test::write_file;

struct Outcome {
    int status;
    std::string console;
};

Outcome wugsum(std::vector<std::string_view> args) {
    args.insert(args.begin(), "wugsum");
    StringSink console;
    const int status = run_wugsum(args, console);
    return {status, console.data};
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
        EXPECT_EQ(run.console, result(c.total, "wugs.dat")) << c.what;
    }
}

TEST_F(WugsumRun, CountsPast16Bits) {
    std::string data = "40000\r\n";
    for (int i = 0; i < 40000; ++i) data += ";\r\nentry\r\n";
    data += ";\r\n";
    write_file("big.dat", data);
    EXPECT_EQ(wugsum({"big.dat"}).console, result(40000, "big.dat"));
}

TEST_F(WugsumRun, NamesTheFileAsGiven) {
    std::filesystem::create_directory("sub");
    write_file("sub/100% wugs.dat", "1\n;\nx\n;\n");
    EXPECT_EQ(wugsum({"./sub/100% wugs.dat"}).console, result(1, "./sub/100% wugs.dat"));
}

TEST_F(WugsumRun, ShowsTheUsageScreen) {
    const std::string usage =
        "\r\n\r\n--------------------------------------------------------------\r\n"
        "WUGsum v1.00 - WUG counting the easy way\r\n"
        "--------------------------------------------------------------\r\n\r\n"
        "sample usage:\r\n~~~~~~~~~~~~~\r\nwugsum [input file]\r\n\r\n"
        "input file:\r\n~~~~~~~~~~~~\r\nthe name of the file containing the WUGs\r\n\r\n";
    // A wrong command line is a usage error; asked for, the screen is not.
    struct Case {
        std::vector<std::string_view> args;
        int status;
    };
    const Case cases[] = {
        {{}, 2}, {{"a", "b"}, 2}, {{"-h", "b"}, 2}, {{"-h"}, 0}, {{"--help"}, 0},
    };
    for (const Case& c : cases) {
        const Outcome run = wugsum(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.size() << " arguments";
        EXPECT_EQ(run.console, usage);
    }
}

TEST_F(WugsumRun, ReportsFilesThatCannotBeOpenedOrRead) {
    std::filesystem::create_directory("folder");
    const Outcome missing = wugsum({"missing.dat"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.console, "ERROR! Opening WUG file\a");
    const Outcome folder = wugsum({"folder"});
    EXPECT_EQ(folder.status, 1);
#ifdef _WIN32
    EXPECT_EQ(folder.console, "ERROR! Opening WUG file\a");  // folders do not open there
#else
    EXPECT_EQ(folder.console, "ERROR! Reading WUG file\a");
#endif
}

TEST_F(WugsumRun, AFailingConsoleFailsTheRun) {
    write_file("wugs.dat", "1\n;\nx\n;\n");
    StringSink console;
    console.fail_writes = true;
    const std::vector<std::string_view> args = {"wugsum", "wugs.dat"};
    EXPECT_EQ(run_wugsum(args, console), 1);
}

}  // namespace
}  // namespace wug
