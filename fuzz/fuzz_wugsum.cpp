// Whole runs of wugsum in-process on random files: status 0 or 1, and the
// total the rules give.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reading_rules.h"
#include "support.h"
#include "wugsum/wugsum.h"

namespace fs = std::filesystem;

namespace {
fs::path work_dir;
}

// The runs read and write the current directory: give them one of their
// own. Corpus paths on the command line must then be absolute.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    work_dir = fs::temp_directory_path() / ("fuzz-wugsum-" + std::to_string(::getpid()));
    fs::create_directories(work_dir);
    fs::current_path(work_dir);
    std::atexit([] {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(work_dir, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    wug::test::write_file("wugs.dat", bytes);
    const std::vector<std::string_view> args = {"wugsum", "wugs.dat"};
    wug::test::StringSink console;
    const int status = wug::run_wugsum(args, console);
    const std::uint64_t separators = wug::test::reference_separators(bytes);
    const std::string want = "\r\n\r\n\r\nThere is a total of " +
                             std::to_string(separators == 0 ? 0 : separators - 1) +
                             " WUGs in wugs.dat\r\n\r\n\r\n";
    if (status != 0 || console.data != want) {
        std::fprintf(stderr, "wugsum: status %d, console %s\n", status, console.data.c_str());
        std::abort();
    }
    return 0;
}
