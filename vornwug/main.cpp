#include <ctime>
#include <string_view>
#include <vector>

#include "io/stdio_file.h"
#include "vornwug/vornwug.h"

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    wug::StdioFile console = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_vornwug(args, static_cast<std::int64_t>(std::time(nullptr)), console, errors);
}
