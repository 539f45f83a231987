/*
 * Binds the process's standard output and standard error to one wugsum run and hands back what
 * run_main returns as the exit status.
 */
#include <span>
#include <string_view>

#include "cli/console.h"
#include "io/stdio_file.h"
#include "wugsum/texts.h"
#include "wugsum/wugsum.h"

int main(int argc, char** argv) {
    wug::StdioFile console = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_main(
        argc, argv, errors, wug::wugsum::texts::program,
        [&](std::span<const std::string_view> args) { return wug::run_wugsum(args, console, errors); });
}
