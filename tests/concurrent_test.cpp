// A BBS shows the display file while a timed event renews it: every read
// must find a whole display, old or new, and no temporary file may remain.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "display/frame.h"
#include "reading_rules.h"
#include "spawn.h"
#include "support.h"
#include "temp_dir.h"

namespace wug {
namespace {

namespace fs = std::filesystem;

// The tests open their files by relative names and hand dir() to the programs they spawn, so both
// have to mean the same directory.
class Concurrent : public test::InTempDir {};

TEST_F(Concurrent, ReadersNeverSeeAPartialDisplayFile) {
    // Two datafiles of different sizes, used in turn, so that every run
    // changes the file.
    std::string small = "3\r\n", large = "2\r\n";
    // The number on the first line has to agree with the entries that follow, three here and two
    // in the large file.
    for (int i = 0; i < 3; ++i) small += ";\r\nshort " + std::to_string(i) + "\r\n";
    for (int i = 0; i < 2; ++i)
        large +=
            ";\r\n" + std::string(60, static_cast<char>('a' + i)) + "\r\n" + std::string(2000, '.') + "\r\n";
    test::write_file("wug1.dat", small + ";\r\n");
    test::write_file("wug2.dat", large + ";\r\n");
    for (const char* name : {"header1.wug", "header2.wug"}) test::write_file(name, "\001cheader\r\n");
    for (const char* name : {"footer1.wug", "footer2.wug"}) test::write_file(name, "footer\r\n");
    // Makes the file before any reader starts, or the first opens would count as missing. It uses
    // datafile 1, so the writer's first run, with datafile 2, already changes the file.
    ASSERT_EQ(test::spawn({WUG_VORNWUG, "news.msg", "2", "1"}, dir()), 0);

    const std::string banner = test::crlf(display::frame::banner);
    const std::string credit = test::crlf(display::frame::credit);
    constexpr int runs = 2000;
    // Ends the writer on a slow machine before all its runs are done; the checks below don't ask
    // for the full number.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::atomic<bool> done{false};
    std::atomic<int> failed_runs{0};
    std::atomic<int> finished_runs{0};
    // The lambda holds locals by reference, and destroying a thread that was not joined ends the
    // program. So nothing may return before the join below, which rules out ASSERT in between.
    std::thread writer([&] {
        for (int i = 0; i < runs && std::chrono::steady_clock::now() < deadline; ++i) {
            if (test::spawn({WUG_VORNWUG, "news.msg", "2", i % 2 == 0 ? "2" : "1"}, dir()) != 0)
                ++failed_runs;
            ++finished_runs;
        }
        done = true;
    });

    long reads = 0, partial = 0, missing = 0;
    while (!done) {
        std::FILE* file = std::fopen("news.msg", "rb");
        if (file == nullptr) {
            ++missing;
            continue;
        }
        std::string content;
        char buffer[8192];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
        EXPECT_EQ(std::fclose(file), 0);
        ++reads;
        // A file cut short lacks the credit at its end. A rename during the read does no harm, as
        // the open handle stays with the old file.
        if (!content.starts_with(banner) || !content.ends_with(credit)) ++partial;
    }
    writer.join();

    std::cout << "concurrent: " << finished_runs << " runs, " << reads << " reads, " << partial
              << " partial, " << missing << " missing\n";
    RecordProperty("runs", finished_runs.load());
    RecordProperty("reads", static_cast<int>(reads));
    EXPECT_EQ(failed_runs, 0);
    // Without a single read the two counts below would be zero and prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(partial, 0);
    EXPECT_EQ(missing, 0);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir()))
        if (entry.path().extension() == ".tmp") left.push_back(entry.path().string());
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(left.empty()) << left.front();
}

// Two runs at once on one file, as two events that overlap: `pairs` times.
// Each run's status and standard error come back.
struct PairRun {
    int status = -1;
    std::string err;
};
std::array<PairRun, 2> run_pair(const std::vector<std::string>& args, const fs::path& dir) {
    std::array<PairRun, 2> runs;
    const auto run = [&](std::size_t which) {
        // exec replaces the shell, so the status is that of the program itself. The last "sh"
        // becomes $0 and args start at $1. Each run has its own .err file, which keeps the two
        // outputs apart.
        std::vector<std::string> shell = {"/bin/sh", "-c", "exec \"$@\" 2>.err" + std::to_string(which),
                                          "sh"};
        shell.insert(shell.end(), args.begin(), args.end());
        runs[which].status = test::spawn(shell, dir);
        runs[which].err = test::read_file(dir / (".err" + std::to_string(which)));
    };
    // Each thread writes only its own element of runs, so no lock is needed, but the join must
    // come before the return.
    std::thread other(run, 1);
    run(0);
    other.join();
    return runs;
}

// Both runs of a pair succeed and the file is whole: the last rename wins.
TEST_F(Concurrent, TwoRunsOnOneDisplayFileBothSucceed) {
    test::write_file("wug1.dat", "1\r\nthe one\r\n");
    test::write_file("header1.wug", "head\r\n");
    test::write_file("footer1.wug", "foot\r\n");
    // A run on its own gives the reference that every pair has to reproduce byte for byte.
    ASSERT_EQ(test::spawn({WUG_VORNWUG, "news.msg", "1", "1"}, dir()), 0);
    const std::string display = test::read_file("news.msg");
    constexpr int pairs = 500;
    for (int pair = 0; pair < pairs; ++pair) {
        const std::array<PairRun, 2> runs = run_pair({WUG_VORNWUG, "news.msg", "1", "1"}, dir());
        for (const PairRun& run : runs) ASSERT_EQ(run.status, 0) << "pair " << pair << ": " << run.err;
        ASSERT_EQ(test::read_file("news.msg"), display) << "pair " << pair;
    }
}

// Two --fix-count runs on one datafile: each puts the count right, or says
// plainly that the file changed under it; the file ends whole and right.
TEST_F(Concurrent, TwoCountFixesOnOneDatafileSucceedOrSayTheFileChanged) {
    const std::string wrong = "3\r\n;\r\na wug\r\n;\r\n";
    const std::string right = "1\r\n;\r\na wug\r\n;\r\n";
    const std::string changed =
        "wugcheck: d.dat: count line not changed: it changed while it was being checked; nothing was "
        "written\n";
    constexpr int pairs = 200;
    // Only reported at the end, since how often the runs collide depends on timing.
    int said_changed = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        // Puts the wrong count back, or only the first pair would have anything to fix.
        test::write_file("d.dat", wrong);
        const std::array<PairRun, 2> runs = run_pair({WUG_WUGCHECK, "--fix-count", "d.dat"}, dir());
        for (const PairRun& run : runs) {
            if (run.status == 0) {
                EXPECT_EQ(run.err, "") << "pair " << pair;
            } else {
                ASSERT_EQ(run.status, 1) << "pair " << pair << ": " << run.err;
                ASSERT_EQ(run.err, changed) << "pair " << pair;
                ++said_changed;
            }
        }
        // Also fails if both runs refused, because the count would then still be 3.
        ASSERT_EQ(test::read_file("d.dat"), right) << "pair " << pair;
    }
    std::cout << "concurrent --fix-count: " << said_changed << " of " << 2 * pairs
              << " runs saw the file change\n";
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir()))
        if (entry.path().extension() == ".tmp") left.push_back(entry.path().string());
    EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
}  // namespace wug
