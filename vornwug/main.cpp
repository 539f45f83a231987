/*
 * Hands the arguments, the clock read at startup and both standard streams to run_vornwug through
 * run_main.
 */
#include <ctime>
#include <span>
#include <string_view>

#include "cli/console.h"
#include "io/stdio_file.h"
#include "vornwug/texts.h"
#include "vornwug/vornwug.h"

int main(int argc, char** argv) {
    wug::StdioFile console = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    // The low 16 bits seed the draw, so two runs in the same second on an unchanged datafile pick
    // the same entry.
    const auto clock = static_cast<std::int64_t>(std::time(nullptr));
    return wug::run_main(argc, argv, errors, wug::vornwug::texts::program,
                         [&](std::span<const std::string_view> args) {
                             return wug::run_vornwug(args, clock, console, errors);
                         });
}
