#pragma once

#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// One whole run: args as the process got them (program name first),
// findings and summaries to `out`, failures to `err`. Returns the exit
// status: 0 when no file has an error, 1 when one has (or standard output
// fails), 2 for a usage error or a file that cannot be opened or read.
int run_wugcheck(std::span<const std::string_view> args, ByteSink& out, ByteSink& err);

}  // namespace wug
