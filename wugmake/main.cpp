/*
 * Takes the three standard streams and passes them with the arguments to run_wugmake() through
 * run_main(), whose result becomes the exit status; the callback holds the streams by reference,
 * so they are made first here.
 */
#include <span>
#include <string_view>

#include "cli/console.h"
#include "io/stdio_file.h"
#include "wugmake/texts.h"
#include "wugmake/wugmake.h"

namespace {

// Ahead of every other object made before main(), CLI11's among them.
[[gnu::init_priority(101)]] const wug::MemoryBeforeMain memory_before_main("wugmake");

}  // namespace

int main(int argc, char** argv) {
    wug::StdioFile in = wug::StdioFile::standard_input();
    wug::StdioFile out = wug::StdioFile::standard_output();
    wug::StdioFile err = wug::StdioFile::standard_error();
    return wug::run_main(
        argc, argv, err, wug::wugmake::texts::program,
        [&](std::span<const std::string_view> args) { return wug::run_wugmake(args, in, out, err); });
}
