#include <string_view>
#include <vector>

#include "io/stdio_file.h"
#include "wugcheck/wugcheck.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    wug::StdioFile output = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_wugcheck(args, output, errors);
}
