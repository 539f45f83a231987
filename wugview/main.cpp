#include <string_view>
#include <vector>

#include "io/stdio_file.h"
#include "wugview/terminal.h"
#include "wugview/wugview.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    const wug::wugview::ConsoleSetup console;
    wug::StdioFile input = wug::StdioFile::standard_input();
    wug::StdioFile output = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_wugview(args, input, output, errors);
}
