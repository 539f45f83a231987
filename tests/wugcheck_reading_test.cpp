// wugcheck reads a datafile two ways: plain lines taken in bulk straight
// from the block, and every chunk through the text-mode reader; and it reads
// only as much of the file first as wugsum's count needs, where it once read
// it all. The chunk-by-chunk reading of the whole file is the reference:
// every other gives the same report, status and mended file, byte for byte.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support.h"
#include "temp_dir.h"
#include "wugcheck/line_feed.h"
#include "wugcheck/plain_lines.h"
#include "wugcheck/wugcheck.h"

namespace wug {
namespace {

using check::PlainKernel;
using check::ReadTuning;
using test::read_file;
using test::StringSink;
using test::write_file;
using namespace std::string_literals;

struct Outcome {
    int status;
    std::string out;
    std::string err;
    std::string file;  // the datafile after the run

    bool operator==(const Outcome&) const = default;
};

const ReadTuning reference{.plain_lines = false, .whole_wugsum_reading = true};

// The other readings: the usual one, and each part of it alone, in blocks
// that put their edges all over a small file, with each kernel.
std::vector<std::pair<std::string, ReadTuning>> readings() {
    const std::size_t least = check::LineFeed::least_block_size;
    return {
        {"usual", {}},
        {"bulk alone", {.whole_wugsum_reading = true}},
        {"first reading alone", {.plain_lines = false}},
        {"least block", {.block_size = least}},
        {"odd block", {.block_size = least + 37}},
        {"portable kernel", {.kernel = PlainKernel::portable, .block_size = least + 81}},
        {"SSE2 kernel", {.kernel = PlainKernel::sse2, .block_size = 4096}},
        {"AVX2 kernel", {.kernel = PlainKernel::avx2}},
        {"every WUG one by one", {.bulk_wugs = false}},
        {"portable kernel, every WUG one by one",
         {.bulk_wugs = false, .kernel = PlainKernel::portable, .block_size = least + 5}},
    };
}

class WugcheckReading : public test::InTempDir {
  protected:
    Outcome run(const std::string& name, const std::string& bytes, std::vector<std::string_view> args,
                const ReadTuning& tuning) {
        write_file(name, bytes);
        args.insert(args.begin(), "wugcheck");
        StringSink out;
        StringSink err;
        const int status = run_wugcheck(args, out, err, tuning);
        return {status, out.data, err.data, read_file(name)};
    }

    // Every reading of `bytes` as wug1.dat, with each of the usual options
    // (or only the layout guessed and given, and --fix-count), gives what
    // the reference gives.
    void same_every_way(const std::string& what, const std::string& bytes, bool every_option = true) {
        const std::string name = "wug1.dat";
        std::vector<std::vector<std::string_view>> option_sets = {
            {name}, {"--type", "2", name}, {"--fix-count", name}, {"--type", "1", name}, {"--quiet", name}};
        if (!every_option) option_sets.resize(3);
        for (const auto& options : option_sets) {
            const Outcome expected = run(name, bytes, options, reference);
            for (const auto& [label, tuning] : readings()) {
                const Outcome got = run(name, bytes, options, tuning);
                EXPECT_EQ(got.status, expected.status) << what << ", " << label << ", " << options[0];
                EXPECT_EQ(got.out, expected.out) << what << ", " << label << ", " << options[0];
                EXPECT_EQ(got.err, expected.err) << what << ", " << label << ", " << options[0];
                EXPECT_EQ(got.file, expected.file) << what << ", " << label << ", " << options[0];
            }
        }
    }
};

std::string line(std::size_t columns, char fill = 'x') { return std::string(columns, fill); }

// WUGs of plain lines, `count` of them, each `lines` lines of `columns`.
std::string plain_wugs(std::size_t count, std::size_t lines, std::size_t columns,
                       std::string_view end = "\r\n") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += ";";
        text += end;
        for (std::size_t j = 0; j < lines; ++j)
            text += line(columns, static_cast<char>('a' + (i + j) % 26)) + std::string(end);
    }
    return text;
}

// Lines at the edges between the two readings, each after a run of plain
// lines long enough to be taken in bulk and before more of them, so that
// both readings meet it with their state carried over.
TEST_F(WugcheckReading, EdgeCasesReadAlike) {
    const std::string before = plain_wugs(40, 2, 50);
    const std::string after = plain_wugs(40, 3, 30) + ";\r\n";
    const std::string count = "81\r\n";
    struct Case {
        std::string what;
        std::string middle;
    };
    const std::vector<Case> cases = {
        {"nothing odd", ""},
        {"78, 79, 80 and 81 characters",
         ";\r\n" + line(78) + "\r\n" + line(79) + "\r\n" + line(80) + "\r\n" + line(81) + "\r\n"},
        {"79 and 80 characters with LF", ";\r\n" + line(79) + "\n" + line(80) + "\n"},
        {"a separator line of 79 and of 80",
         line(79, ';') + "\r\n" + line(80, '*') + "\r\n" + line(81, ';') + "\r\n"},
        {"a separator mark 80 characters into a line", ";\r\n" + line(80) + ";after\r\n"},
        {"a lone CR", ";\r\nlone\rCR\r\n"},
        {"CR CR LF", ";\r\nA\r\r\n"},
        {"a CR at the end of the file's text", ";\r\nA\r"},
        {"a Ctrl-Z with text after it",
         ";\r\nA\r\n\x1A"
         "after\r\n;\r\n"},
        {"a Ctrl-Z mid-line", ";\r\nA\x1A;\r\nB\r\n"},
        {"a zero byte", ";\r\nzero\0byte\r\nnext\r\n"s},
        {"a zero byte after a Ctrl-A", ";\r\ncode\x01\0byte\r\nnext\r\nnext\r\n"s},
        // The code the Ctrl-A takes is the next line's first byte.
        {"a zero byte after a Ctrl-A, a wide line later",
         ";\r\ncode\x01\0\r\nnext\r\n"s + line(85) + "\x01n\r\n"},
        {"a zero byte, rows run on",
         ";\r\n"s + line(60) + "\0\r\n" + line(60) + "\r\n" + line(60) + "\t\r\n"},
        {"a zero byte hides the line end", ";\r\nzero\0\r\nthe line runs on\r\n"s},
        {"a Ctrl-A code and one at the line end", ";\r\n\x01rred\r\nend\x01\r\nnext\r\n"},
        {"a clear screen", ";\r\n\x01lclear\r\n"},
        {"a TAB", ";\r\na\tb\r\n" + line(75) + "\t\r\n"},
        {"an escape string that runs on", ";\r\n\x1B]title\r\nswallowed\r\nstill\x07\r\nshown\r\n"},
        {"an escape sequence", ";\r\n\x1B[1;31mred\x1B[0m\r\nplain\r\n"},
        {"bytes from 0x80", ";\r\n\x80\xB0\xDB\xFF" + line(75) + "\r\n\xC9" + line(78, '\xCD') + "\r\n"},
        {"DEL and other control bytes", ";\r\na\x7F\r\nb\x07\r\nc\x0B\x0C\r\n"},
        {"blank lines", ";\r\n   \r\n\r\n \t \r\n;\r\n    \r\n;\r\n"},
        {"an empty WUG", ";\r\n;\r\n"},
        {"a WUG of only blank lines", ";\r\n  \r\n\r\n;\r\n"},
        {"mixed line ends", ";\r\nlf\ncrlf\r\nlf\n"},
        {"a wide line after many plain ones", ";\r\n" + line(79) +
                                                  "\x01"
                                                  "C\x80\r\n"},
        {"WUGs of 19 to 23 lines", plain_wugs(1, 19, 10) + plain_wugs(1, 20, 10) + plain_wugs(1, 21, 10) +
                                       plain_wugs(1, 22, 79) + plain_wugs(1, 23, 10)},
        {"a WUG too tall in one line", plain_wugs(1, 60, 5)},
    };
    for (const Case& c : cases) {
        same_every_way(c.what, count + before + c.middle + after);
        // The odd part at the very start and end of the body too.
        same_every_way(c.what + ", first", count + c.middle + after);
        same_every_way(c.what + ", last", count + before + c.middle);
    }
}

// With a header and footer beside the file, the rows of a WUG count
// against what they take; a WUG just over the screen is found in a run of
// plain ones.
TEST_F(WugcheckReading, RowsWithHeaderAndFooterReadAlike) {
    write_file("header1.wug",
               "\x01n\x01"
               "cWelcome\r\nto the board\r\n");
    write_file("footer1.wug",
               "\x01"
               "bBye\r\n");
    for (std::size_t lines = 14; lines <= 22; ++lines) {
        same_every_way(
            std::to_string(lines) + " lines",
            "9\r\n" + plain_wugs(4, 3, 40) + plain_wugs(1, lines, 79) + plain_wugs(4, 2, 20) + ";\r\n");
    }
    write_file("header1.wug", line(25 * 79, 'h') + "\r\n");
    same_every_way("a header too tall", "9\r\n" + plain_wugs(9, 2, 20) + ";\r\n");
    write_file("header1.wug", "no line end");
    same_every_way("a header without line end", "9\r\n" + plain_wugs(9, 2, 79) + ";\r\n");
}

// WUGs are looked at one by one only where they may be empty or too tall:
// with a header that leaves room for few lines, WUGs of around that many
// lines, and empty ones, at every place in a group of 64 bytes, within one
// group and across groups.
TEST_F(WugcheckReading, WugsNearTheRowLimitReadAlike) {
    // With the banner and credit line, 3 lines of a WUG fit, 4 do not.
    std::string header;
    for (int i = 0; i < 16; ++i) header += "header line " + std::to_string(i) + "\r\n";
    write_file("header1.wug", header);
    write_file("footer1.wug", "footer\r\n");
    // Lines of one character put many WUGs and separator lines in a group.
    std::string around;
    for (std::size_t lines = 1; lines <= 7; ++lines) {
        for (const std::size_t columns : {std::size_t{1}, std::size_t{2}, std::size_t{5}, std::size_t{40}})
            around += plain_wugs(2, lines, columns, "\r\n");
        around += plain_wugs(2, lines, 1, "\n");
    }
    for (std::size_t shift = 0; shift < 70; ++shift) {
        const std::string lead = "99\r\n" + plain_wugs(1, 1, shift + 1);
        same_every_way("empty WUGs, shift " + std::to_string(shift),
                       lead + plain_wugs(3, 1, 30) + ";\r\n;\r\n" + plain_wugs(3, 1, 30) + ";\r\n;\r\n;\r\n" +
                           plain_wugs(3, 1, 3) + ";\n;\n" + around + ";\r\n;\r\n",
                       false);
    }
    write_file("footer1.wug", "");  // 4 lines fit
    for (std::size_t shift = 0; shift < 8; ++shift) {
        same_every_way("no footer, shift " + std::to_string(shift),
                       "99\r\n" + line(shift + 1) + "\r\n" + around + ";\r\n", false);
    }
    // Rows that never run out: every WUG is counted.
    write_file("header1.wug", line(25 * 79, 'h') + "\r\n");
    same_every_way("a header too tall for any WUG", "99\r\n" + around + ";\r\n;\r\n", false);
}

// Generated files of short WUGs, some empty, some too tall for a 17-line
// header (3 lines fit), lines of 1 to 30 characters, so that every case of
// a group is met with blocks of every size.
TEST_F(WugcheckReading, GeneratedShortWugsReadAlike) {
    std::string header;
    for (int i = 0; i < 16; ++i) header += "h\r\n";
    write_file("header1.wug", header);
    write_file("footer1.wug", "f\r\n");
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<int> percent(0, 99);
        std::string bytes = "99\r\n";
        const std::string end = seed % 2 == 0 ? "\n" : "\r\n";
        while (bytes.size() < (std::size_t{1} << 16)) {
            bytes += ";" + end;
            const int roll = percent(random);
            const int lines = roll < 10 ? 0 : roll < 80 ? 1 + roll % 3 : 1 + roll % 8;
            for (int i = 0; i < lines; ++i) {
                bytes += line(static_cast<std::size_t>(1 + percent(random) % 30),
                              static_cast<char>('A' + percent(random) % 26));
                bytes += percent(random) < 3 ? (end == "\n" ? "\r\n" : "\n") : end;
            }
        }
        bytes += ";" + end;
        same_every_way("seed " + std::to_string(seed), bytes, false);
    }
}

// Separator lines and line ends where the blocks end: the file is made of
// one line shape, shifted a byte at a time against the smallest block.
TEST_F(WugcheckReading, LineEndsAtBlockEdgesReadAlike) {
    for (std::size_t shift = 0; shift < 90; ++shift) {
        const std::string lead = "3\r\n" + line(shift % 70) + "\r\n";
        same_every_way("shift " + std::to_string(shift), lead + plain_wugs(12, 2, 79 - shift % 7) + ";\r\n",
                       false);
        same_every_way("LF, shift " + std::to_string(shift),
                       lead + plain_wugs(12, 1, 78 - shift % 5, "\n") + ";\n", false);
    }
}

// How the file begins decides the first reading's end, the layout guess
// and wugsum's count.
TEST_F(WugcheckReading, BeginningsReadAlike) {
    const std::string body = plain_wugs(30, 2, 40) + ";\r\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no count line", "Call back soon\r\n" + body},
        {"no count line, LF", "Call back soon\n" + plain_wugs(30, 2, 40, "\n") + ";\n"},
        {"a separator first", body},
        {"blank lines first", "\r\n  \r\n\t\r\n30\r\n" + body},
        {"a long blank line first", line(300, ' ') + "\r\n30\r\n" + body},
        {"the count after spaces", "   30   \r\n" + body},
        {"the count with text after it", "30 WUGs\r\n" + body},
        {"a long count line", "30" + line(200, ' ') + "\r\n" + body},
        // Chunks of the count line begin after the count for the walk, at
        // the line's start for wugsum: ';' opens one of the walk's, '*'
        // one of wugsum's.
        {"separator marks in the count line's rest",
         "30" + line(80, ' ') + ";" + line(77, ' ') + "*\r\n" + body},
        {"separator marks in the rest of a count line with none",
         line(80, ' ') + ";" + line(79, ' ') + "*\r\n" + body},
        {"a separator in the count token", "3;0\r\n" + body},
        {"the count line ends the text", "30\x1A" + body},
        {"a count line without end", "30"},
        {"a Ctrl-Z before any word",
         "\r\n\x1A"
         "30\r\n" +
             body},
        {"a negative count", "-30\r\n" + body},
        {"a large count", "99999999999999999999\r\n" + body},
        {"a zero count", "0\r\n" + body},
        {"a lone CR in the lead", "\r30\r\n" + body},
        {"single-line", "3\r\none\r\ntwo\r\nthree\r\n   \r\n"},
        {"single-line, plain lines only", "300\r\n" + std::string(300 * 41, 'x')},
        {"empty", ""},
        {"blank", " \r\n\r\n"},
        {"a word and no line end", "word"},
        {"the first line end far away", "30 " + line(1 << 20, 'x') + "\r\n" + body},
    };
    for (const auto& [what, bytes] : cases) same_every_way(what, bytes);
}

// Large files of the benchmark's kind with something odd now and then:
// findings far into long plain runs keep their line numbers.
TEST_F(WugcheckReading, LargeFilesReadAlike) {
    const std::string odd[] = {"\t",      "\x01r", "\x01", "\r", std::string(1, '\0'),
                               "\x1B[1m", "\x80",  ";",    " ",  "\x7F"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 random(seed);
        std::string bytes = "32767\r\n";
        std::uniform_int_distribution<int> percent(0, 999);
        while (bytes.size() < (std::size_t{1} << 20)) {
            bytes += percent(random) < 5 ? "\r\n" : ";\r\n";
            const int lines = 1 + percent(random) % 4;
            for (int i = 0; i < lines; ++i) {
                std::string text = line(static_cast<std::size_t>(18 + percent(random) % 61),
                                        static_cast<char>('A' + percent(random) % 26));
                if (percent(random) < static_cast<int>(seed)) {
                    text.insert(static_cast<std::size_t>(percent(random)) % text.size(),
                                odd[static_cast<std::size_t>(percent(random)) % std::size(odd)]);
                }
                if (percent(random) < 2) text += line(static_cast<std::size_t>(percent(random) % 90), 'w');
                bytes += text + (percent(random) < 3 ? "\n" : "\r\n");
            }
        }
        bytes += ";\r\n";
        same_every_way("seed " + std::to_string(seed), bytes, false);
    }
}

}  // namespace
}  // namespace wug
