/*
 * Runs every regular file under the two root folders through rows_of and expects both row counts
 * to be equal, with the path and the shown screen printed on a mismatch.
 */
#include "screen_agreement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wug {
namespace {

namespace fs = std::filesystem;

TEST(ScreenAgreement, WugcheckCountsTheRowsWugviewShowsOfEveryKeptInput) {
    std::size_t compared = 0;
    for (const char* root : {WUG_FUZZ_REGRESSIONS, WUG_EXAMPLES}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            const std::optional<test::RowsSeen> seen = test::rows_of(raw);
            if (!seen) continue;
            EXPECT_EQ(seen->wugcheck, seen->wugview) << entry.path() << "\n" << seen->shown;
            ++compared;
        }
    }
    // Texts that rows_of declines are skipped, so without this floor the test could pass having
    // compared nothing.
    EXPECT_GE(compared, std::size_t{5}) << "the kept inputs hold texts to compare";
}

}  // namespace
}  // namespace wug
