#include <span>
#include <string_view>

#include "io/console.h"
#include "io/stdio_file.h"
#include "wugview/terminal.h"
#include "wugview/wugview.h"

namespace {

// Ahead of every other object made before main(), CLI11's among them.
[[gnu::init_priority(101)]] const wug::MemoryBeforeMain memory_before_main("wugview");

}  // namespace

int main(int argc, char** argv) {
    const wug::wugview::ConsoleSetup console;
    wug::StdioFile input = wug::StdioFile::standard_input();
    wug::StdioFile output = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_main(argc, argv, errors, "wugview", [&](std::span<const std::string_view> args) {
        return wug::run_wugview(args, input, output, errors);
    });
}
