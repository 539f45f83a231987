#include <span>
#include <string_view>

#include "cli/console.h"
#include "io/stdio_file.h"
#include "wugcheck/wugcheck.h"

namespace {

// Ahead of every other object made before main(), CLI11's among them.
[[gnu::init_priority(101)]] const wug::MemoryBeforeMain memory_before_main("wugcheck");

}  // namespace

int main(int argc, char** argv) {
    wug::StdioFile output = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_main(argc, argv, errors, "wugcheck", [&](std::span<const std::string_view> args) {
        return wug::run_wugcheck(args, output, errors);
    });
}
