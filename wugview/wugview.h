#pragma once

#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// One whole run: args as the process got them (program name first) and the
// three standard streams. Returns the exit status: 0 when every file was
// shown, 1 when a file could not be opened or read (the others are still
// shown) or standard output failed, 2 for a wrong command line.
int run_wugview(std::span<const std::string_view> args, ByteSource& standard_input, ByteSink& standard_output,
                ByteSink& standard_error);

}  // namespace wug
