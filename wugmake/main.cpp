#include <string_view>
#include <vector>

#include "io/stdio_file.h"
#include "wugmake/wugmake.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    wug::StdioFile in = wug::StdioFile::standard_input();
    wug::StdioFile out = wug::StdioFile::standard_output();
    wug::StdioFile err = wug::StdioFile::standard_error();
    return wug::run_wugmake(args, in, out, err);
}
