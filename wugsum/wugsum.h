#pragma once

#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// One whole run: args as the process got them (program name first) and where
// console text goes. Returns the exit status: 0 for a total or the usage
// screen, 1 when the file cannot be opened or read or the console fails.
int run_wugsum(std::span<const std::string_view> args, ByteSink& console);

}  // namespace wug
