#pragma once

#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// One whole run: args as the process got them (program name first), the
// standard streams. The datafile goes to `out` unless -o names a file.
// Returns the exit status: 0 when the datafile was written, 1 when the input
// had an error or a file could not be read or written (nothing is written
// then), 2 for a wrong command line.
int run_wugmake(std::span<const std::string_view> args, ByteSource& in, ByteSink& out, ByteSink& err);

}  // namespace wug
