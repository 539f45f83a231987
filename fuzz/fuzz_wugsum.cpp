// Whole runs of wugsum in-process on random files: status 0, the total the
// rules give, and nothing on standard error.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "tests/reading_rules.h"
#include "tests/support.h"
#include "wugsum/wugsum.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Runs once before the first input, so the relative name wugs.dat below resolves inside this
    // process's own folder and parallel fuzzing processes don't overwrite each other's file.
    wug::fuzz::enter_scratch_dir("fuzz-wugsum");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    wug::test::write_file("wugs.dat", bytes);
    const std::vector<std::string_view> args = {"wugsum", "wugs.dat"};
    wug::test::StringSink console;
    wug::test::StringSink errors;
    const int status = wug::run_wugsum(args, console, errors);
    const std::uint64_t separators = wug::test::reference_separators(bytes);
    // The count is unsigned, so zero separators needs its own case: 0 - 1 would wrap to a huge
    // total. Thus 0 and 1 separators both give 0, and 5 give 4.
    const std::string want = "\r\n\r\n\r\nThere is a total of " +
                             std::to_string(separators == 0 ? 0 : separators - 1) +
                             " WUGs in wugs.dat\r\n\r\n\r\n";
    if (status != 0 || console.data != want || !errors.data.empty()) {
        (void)std::fprintf(stderr, "wugsum: status %d, console %s\n", status, console.data.c_str());
        // libFuzzer takes the abort as a crash and keeps the input that caused it; returning would
        // count as a pass.
        std::abort();
    }
    return 0;
}
