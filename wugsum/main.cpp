#include <string_view>
#include <vector>

#include "io/stdio_file.h"
#include "wugsum/wugsum.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    wug::StdioFile console = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_wugsum(args, console, errors);
}
