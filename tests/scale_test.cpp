// The real programs on large inputs, generated here and never committed:
// results exact, memory flat.

#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <string>

#include "datafile/decimal.h"
#include "display/frame.h"
#include "reading_rules.h"
#include "spawn.h"
#include "support.h"
#include "temp_dir.h"

namespace wug {
namespace {

namespace fs = std::filesystem;

// The ceiling, 4 MiB, that every large run here must stay under, whatever the size of its input.
constexpr long memory_goal_kib = 4096;

// What out.msg must hold, byte for byte. Banner and credit get their line ends turned into CRLF
// here; `entry` goes in as it is, so callers pass it with \r\n already. An octal escape ends after
// three digits, so the h, b and n that follow \001 are characters of their own.
std::string display(std::string_view entry) {
    return test::crlf(display::frame::banner) + "\001h\001b" + std::string(entry) + "\001n" +
           test::crlf(display::frame::credit);
}

// The figure goes to the console and, as a property of the running test, into the gtest report.
// `what` is the key, so two figures in one test need different names.
void report(const std::string& what, long kib) {
    std::cout << "peak memory, " << what << ": " << kib << " KiB\n";
    ::testing::Test::RecordProperty(what, std::to_string(kib));
}

// Each test builds its input in a temporary folder, runs a real program there as a child process,
// and compares its output and peak memory. The peak is the child's, so the large strings a test
// builds for itself don't count.
class Scale : public test::InTempDir {
  protected:
    // Its input is wug1.dat, with header1.wug and footer1.wug, in the test's folder; the result is
    // read from out.msg, not from the console.
    test::Measured vornwug() { return test::spawn_measured({WUG_VORNWUG, "out.msg", "2", "1"}, dir()); }
    // Empty, so that out.msg holds nothing beyond what display() puts together.
    void empty_header_and_footer() {
        test::write_file("header1.wug", "");
        test::write_file("footer1.wug", "");
    }
    // big.dat: a count line of 32767, then `block`, about 1 MiB of short
    // WUGs, 1024 times.
    void write_gigabyte() {
        std::uint64_t per_block = 0;
        // The numbering goes on within the block and starts again in each copy. It takes roughly
        // 26 000 WUGs of 37 to 41 bytes to fill it. `block` must be empty on entry, since WUGs
        // already in it would not be counted in per_block.
        while (block.size() < (1u << 20))
            block += ";\r\nA WUG of modest length, number " + std::to_string(per_block++) + "\r\n";
        // Each WUG opens with its own separator, so the copies join without an extra one: about 26
        // million WUGs in all, far beyond the 32767 of the count line.
        gigabyte_wugs = per_block * 1024;
        std::ofstream out("big.dat", std::ios::binary);
        out << "32767\r\n";
        for (int i = 0; i < 1024; ++i) out.write(block.data(), static_cast<std::streamsize>(block.size()));
        // Closes the last WUG; the block itself ends in text.
        out << ";\r\n";
        // Closing writes out what is still buffered, so a disk that fills up at the very end is
        // caught by the check below.
        out.close();
        // A fatal failure leaves only this helper, which is why callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(out.good());
    }
    std::string block;
    std::uint64_t gigabyte_wugs = 0;
};

// The file takes 1024 MiB; the rest of the 1200 MiB is headroom.
constexpr std::uintmax_t gigabyte_space = std::uintmax_t{1200} << 20;

TEST_F(Scale, WugsumCountsAGigabyteInFlatMemory) {
    if (fs::space(dir()).available < gigabyte_space) GTEST_SKIP() << "needs 1.2 GB free in " << dir();
    ASSERT_NO_FATAL_FAILURE(write_gigabyte());
    // The cut at 50 KiB may fall inside a WUG, so a line end and a separator are added to close
    // it. Only the status and the peak of this run are checked.
    test::write_file("small.dat", block.substr(0, 50 * 1024) + "\r\n;\r\n");

    const test::Measured big = test::spawn_measured({WUG_WUGSUM, "big.dat"}, dir());
    EXPECT_EQ(big.status, 0);
    // The total must come from the separators in the file: the count line would give 32767.
    EXPECT_EQ(big.console, "\r\n\r\n\r\nThere is a total of " + std::to_string(gigabyte_wugs) +
                               " WUGs in big.dat\r\n\r\n\r\n");
    const test::Measured small = test::spawn_measured({WUG_WUGSUM, "small.dat"}, dir());
    EXPECT_EQ(small.status, 0);
    report("wugsum on 1 GiB", big.peak_kib);
    report("wugsum on 50 KiB", small.peak_kib);
    // A peak of 0 would pass both upper limits below without anything having been measured.
    EXPECT_GT(big.peak_kib, 0);
    EXPECT_LE(big.peak_kib, memory_goal_kib);
    // The input is some 20 000 times larger, yet may cost at most 256 KiB more.
    EXPECT_LE(big.peak_kib, small.peak_kib + 256);
    fs::remove("big.dat");
}

TEST_F(Scale, WugcheckChecksAGigabyteInFlatMemory) {
    if (fs::space(dir()).available < gigabyte_space) GTEST_SKIP() << "needs 1.2 GB free in " << dir();
    ASSERT_NO_FATAL_FAILURE(write_gigabyte());
    const std::string wugs = std::to_string(gigabyte_wugs);
    const test::Measured big = test::spawn_measured({WUG_WUGCHECK, "big.dat"}, dir());
    // The wrong count line is an error, which makes the status 1; the long line further down is
    // only a warning and leaves it 0.
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.console, "big.dat:1: error: the count line says 32767; the file holds " + wugs +
                               " WUGs, so WUGs 32768 to " + wugs +
                               " are never shown\nbig.dat: multi-line (guessed), " + wugs +
                               " WUGs, the count line says 32767\n");
    fs::remove("big.dat");

    // A line and a count token of megabytes stream by like short ones.
    std::string line(8u << 20, 'w');
    test::write_file("line.dat", "1\r\n;\r\n" + line + "\r\n;\r\n");
    const test::Measured long_line = test::spawn_measured({WUG_WUGCHECK, "--quiet", "line.dat"}, dir());
    EXPECT_EQ(long_line.status, 0);
    EXPECT_NE(long_line.console.find("line.dat:3: warning: this line is 8388608 columns wide"),
              std::string::npos)
        << long_line.console;
    // A mebibyte of zeros and then a 1 is still the number 1, which matches the single WUG, so the
    // status is 0.
    test::write_file("token.dat", std::string(1u << 20, '0') + "1\r\n;\r\nthe one\r\n;\r\n");
    const test::Measured token = test::spawn_measured({WUG_WUGCHECK, "token.dat"}, dir());
    EXPECT_EQ(token.status, 0);

    test::write_file("small.dat", "1\r\n" + block.substr(0, 50 * 1024) + "\r\n;\r\n");
    // A run's peak moves by a page or two from run to run: the small file's
    // is the highest of a few, so the comparison measures the input only.
    test::Measured small = test::spawn_measured({WUG_WUGCHECK, "--type", "2", "small.dat"}, dir());
    for (int again = 0; again < 4; ++again) {
        const test::Measured run = test::spawn_measured({WUG_WUGCHECK, "--type", "2", "small.dat"}, dir());
        if (run.peak_kib > small.peak_kib) small = run;
    }
    report("wugcheck on 1 GiB", big.peak_kib);
    report("wugcheck, 8 MiB line", long_line.peak_kib);
    report("wugcheck, 1 MiB count token", token.peak_kib);
    report("wugcheck on 50 KiB", small.peak_kib);
    EXPECT_GT(big.peak_kib, 0);
    // The same input measures up to about 250 KiB apart from run to run on a
    // busy machine; memory that grew with a gigabyte would be far more.
    for (const long kib : {big.peak_kib, long_line.peak_kib, token.peak_kib}) {
        EXPECT_LE(kib, memory_goal_kib);
        EXPECT_LE(kib, small.peak_kib + 512);
    }
}

// vornwug reads its clock itself, so these datafiles make every draw give
// the same answer: all entries but the one that matters are empty or alike.
TEST_F(Scale, VornwugReachesTheLastEntryOfALargeFile) {
    if (fs::space(dir()).available < (std::uintmax_t{300} << 20)) GTEST_SKIP() << "needs 300 MB free";
    empty_header_and_footer();
    {
        std::ofstream out("wug1.dat", std::ios::binary);
        out << "1\r\n";
        // The line starts with neither ; nor *, so it never counts as a separator and all 200 MiB
        // stay ahead of entry 1.
        const std::string filler = "  text before the first entry, shown to nobody at all\r\n";
        for (std::size_t written = 0; written < (std::size_t{200} << 20); written += filler.size())
            out << filler;
        // With a count of 1 there is one entry to draw, and reaching it means reading past all the
        // filler.
        out << ";\r\nthe only entry, at the very end\r\n;\r\n";
        ASSERT_TRUE(out.good());
    }
    const test::Measured run = vornwug();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.console, "");
    EXPECT_EQ(test::read_file("out.msg"), display("the only entry, at the very end\r\n"));
    report("vornwug, entry after 200 MiB", run.peak_kib);
    EXPECT_LE(run.peak_kib, memory_goal_kib);
}

TEST_F(Scale, VornwugCopiesALineOfMegabytes) {
    empty_header_and_footer();
    std::string line(8u << 20, 'w');
    // Every 997th character becomes a letter that depends on its position: a at 0, j at 997, s at
    // 1994. A piece lost, repeated or swapped then shows in the comparison, where a line of w
    // alone could reveal no more than a wrong length.
    for (std::size_t i = 0; i < line.size(); i += 997) line[i] = static_cast<char>('a' + i % 26);
    test::write_file("wug1.dat", "1\r\n;\r\n" + line + "\r\n;\r\n");
    const test::Measured run = vornwug();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::read_file("out.msg"), display(line + "\r\n"));
    report("vornwug, 8 MiB line", run.peak_kib);
    EXPECT_LE(run.peak_kib, memory_goal_kib);
}

TEST_F(Scale, VornwugReadsACountTokenOfAMegabyteOfDigits) {
    empty_header_and_footer();
    const std::string token = std::string(1u << 20, '0') + "1";
    // Checks the premise in this process first, so that a fault in the conversion isn't taken for
    // one in the program.
    ASSERT_EQ(to_int16(token), 1);
    test::write_file("wug1.dat", token + "\r\n;\r\nthe one\r\n;\r\n");
    const test::Measured run = vornwug();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(test::read_file("out.msg"), display("the one\r\n"));
    report("vornwug, 1 MiB count token", run.peak_kib);
    EXPECT_LE(run.peak_kib, memory_goal_kib);
}

// wugmake writing to a file holds neither the entries nor a long line.
TEST_F(Scale, WugmakeWritesTheLargestDatafileInFlatMemory) {
    if (fs::space(dir()).available < (std::uintmax_t{200} << 20)) GTEST_SKIP() << "needs 200 MB free";
    std::string entry;
    // Ten lines of twenty words; the % line added below ends the entry.
    for (int word = 0; word < 200; ++word)
        entry += "word" + std::to_string(word) + (word % 20 == 19 ? "\n" : " ");
    entry += "%\n";
    {
        std::ofstream out("quotes", std::ios::binary);
        // 32767 copies, and the long word after them makes 32768 entries.
        for (int i = 1; i < 32768; ++i) out << entry;
        out << std::string(8u << 20, 'x') << "\n";  // one word of 8 MiB, the last entry
        ASSERT_TRUE(out.good());
    }
    std::string small;
    while (small.size() < 50 * 1024) small += entry;
    test::write_file("small", small);

    const test::Measured big = test::spawn_measured({WUG_WUGMAKE, "-o", "wug1.dat", "quotes"}, dir());
    const test::Measured little = test::spawn_measured({WUG_WUGMAKE, "-o", "small.dat", "small"}, dir());
    EXPECT_EQ(big.status, 0);
    EXPECT_EQ(little.status, 0);
    // wugsum counts the separators really written, and the next check reads the count line; both
    // must say 32768.
    EXPECT_EQ(test::spawn_measured({WUG_WUGSUM, "wug1.dat"}, dir()).console,
              "\r\n\r\n\r\nThere is a total of 32768 WUGs in wug1.dat\r\n\r\n\r\n");
    EXPECT_EQ(test::read_file("wug1.dat").substr(0, 7), "32768\r\n");
    report("wugmake, 32768 entries and an 8 MiB word", big.peak_kib);
    report("wugmake, 50 KiB", little.peak_kib);
    EXPECT_GT(big.peak_kib, 0);
    EXPECT_LE(big.peak_kib, memory_goal_kib);
    EXPECT_LE(big.peak_kib, little.peak_kib + 256);
}

// A datafile of `entries` multi-line WUGs of about 100 bytes each.
void write_datafile(const std::string& name, int entries) {
    std::ofstream out(name, std::ios::binary);
    // The count is written as given, even beyond 32767. Each entry takes 96 + 2 + 3 = 101 bytes,
    // so 2 000 000 of them make 202 MB.
    out << entries << "\r\n;\r\n";
    const std::string text(96, 'w');
    for (int i = 0; i < entries; ++i) out << text << "\r\n;\r\n";
    ASSERT_TRUE(out.good());
}

// Standard input that must be read twice, and a datafile for standard
// output whose count comes last, are put aside on the disk, not in memory.
TEST_F(Scale, PutsStandardInputAndOutputAsideInFlatMemory) {
    if (fs::space(dir()).available < (std::uintmax_t{1200} << 20)) GTEST_SKIP() << "needs 1.2 GB free";
    write_datafile("big.dat", 2'000'000);  // about 200 MB
    write_datafile("small.dat", 500);
    const std::vector<std::string> wugview = {WUG_WUGVIEW, "--plain", "--entries", "2", "-"};
    // The third argument is the file the child gets as its standard input.
    const test::Measured big_view = test::spawn_measured(wugview, dir(), dir() / "big.dat");
    const test::Measured small_view = test::spawn_measured(wugview, dir(), dir() / "small.dat");
    EXPECT_EQ(big_view.status, 0);
    EXPECT_EQ(small_view.status, 0);
    // The 96 characters of the last entry are wrapped at 80, leaving 16 on a second line. On
    // failure only the last 200 characters are printed, or all of them if there are fewer.
    EXPECT_TRUE(big_view.console.ends_with("standard input: WUG 2000000 of 2000000\n" + std::string(80, 'w') +
                                           "\n" + std::string(16, 'w') + "\n"))
        << big_view.console.substr(big_view.console.size() -
                                   std::min<std::size_t>(200, big_view.console.size()));

    // 32 000 paragraphs of 80 lines: a datafile of about 200 MB.
    std::string paragraph;
    for (int line = 0; line < 80; ++line) paragraph += std::string(75, 'q') + "\n";
    // The empty line ends the paragraph, and so the entry.
    paragraph += "\n";
    {
        std::ofstream out("quotes", std::ios::binary);
        for (int i = 0; i < 32'000; ++i) out << paragraph;
        ASSERT_TRUE(out.good());
    }
    test::write_file("few", paragraph);
    const std::vector<std::string> wugmake = {WUG_WUGMAKE, "--from", "paragraphs"};
    const test::Measured big_make = test::spawn_measured(wugmake, dir(), dir() / "quotes");
    const test::Measured small_make = test::spawn_measured(wugmake, dir(), dir() / "few");
    EXPECT_EQ(big_make.status, 0);
    EXPECT_EQ(small_make.status, 0);
    // 7 bytes of count line, then for each entry a separator of 3 and 80 lines of 75 characters
    // with CRLF, then the closing separator: 197 216 010 bytes.
    EXPECT_EQ(big_make.console.size(), 7 + std::size_t{32'000} * (3 + 80 * 77) + 3);
    EXPECT_EQ(big_make.console.substr(0, 10), "32000\r\n;\r\n");

    // Without --from, standard input is read to its first % line to tell its
    // format, and converted from its start: here the line comes after 200 MB.
    {
        std::ofstream out("late", std::ios::binary);
        const std::string line = std::string(75, 'l') + "\n";
        for (int i = 0; i < 2'600'000; ++i) out << line;
        out << "%\nlast\n";
        ASSERT_TRUE(out.good());
    }
    const test::Measured late_make = test::spawn_measured({WUG_WUGMAKE}, dir(), dir() / "late");
    EXPECT_EQ(late_make.status, 0);
    EXPECT_TRUE(late_make.console.ends_with(std::string(75, 'l') + "\r\n;\r\nlast\r\n;\r\n"));
    // The count is padded on the left to five characters, so 2 comes after four spaces, while
    // 32000 above fills the field. The two entries are the 200 MB before the % line and "last".
    EXPECT_EQ(late_make.console.substr(0, 10), "    2\r\n;\r\n");

    report("wugview --entries 2 -, 200 MB", big_view.peak_kib);
    report("wugview --entries 2 -, 50 KB", small_view.peak_kib);
    report("wugmake to standard output, 200 MB", big_make.peak_kib);
    report("wugmake to standard output, one quote", small_make.peak_kib);
    report("wugmake from standard input, a % line after 200 MB", late_make.peak_kib);
    // Each large run is held against a small run of the same program, since the programs may
    // differ in what they need at the least.
    EXPECT_LE(late_make.peak_kib, small_make.peak_kib + 512);
    for (const long kib : {big_view.peak_kib, big_make.peak_kib, late_make.peak_kib}) {
        EXPECT_GT(kib, 0);
        EXPECT_LE(kib, memory_goal_kib);
    }
    EXPECT_LE(big_view.peak_kib, small_view.peak_kib + 512);
    EXPECT_LE(big_make.peak_kib, small_make.peak_kib + 512);
}

}  // namespace
}  // namespace wug
