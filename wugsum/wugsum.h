#pragma once

#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// One whole run: args as the process got them (program name first), where
// console text goes (standard output) and where the line that says why a run
// failed goes (standard error). Returns the exit status: 0 for a total, the
// usage screen asked for with -h or --help or the version line asked for
// with --version, 2 for the usage screen after a wrong command line, 1 when
// the file cannot be opened or read, memory runs out or the console fails.
int run_wugsum(std::span<const std::string_view> args, ByteSink& console, ByteSink& err);
// The same with that line on this process's standard error.
int run_wugsum(std::span<const std::string_view> args, ByteSink& console);

}  // namespace wug
