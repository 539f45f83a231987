#pragma once

#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// One whole run: args as the process got them (program name first) and where
// console text goes. Returns the exit status: 0 for a total or the usage
// screen asked for with -h or --help, 2 for the usage screen after a wrong
// command line, 1 when the file cannot be opened or read, memory runs out or
// the console fails.
int run_wugsum(std::span<const std::string_view> args, ByteSink& console);

}  // namespace wug
