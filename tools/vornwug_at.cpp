// vornwug_at CLOCK OUTPUT TYPE NUMBER: one run of vornwug with the clock
// given, so that two builds can be compared on the same draw.

#include <cstdlib>
#include <string_view>
#include <vector>

#include "io/stdio_file.h"
#include "vornwug/vornwug.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::vector<std::string_view> args(argv + 1, argv + argc);
    args[0] = "vornwug";
    wug::StdioFile console = wug::StdioFile::standard_output();
    return wug::run_vornwug(args, std::strtoll(argv[1], nullptr, 10), console);
}
