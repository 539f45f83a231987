#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// One whole run: args as the process got them (program name first), the
// clock in seconds since 1970, where console text goes (standard output) and
// where the line that says why a run failed goes (standard error). Returns
// the exit status: 0 for a finished display file, the usage screen asked for
// with -h or --help or the version line asked for with --version, 2 for the
// usage screen after a wrong command line, 1 for any failure (memory running
// out included), in which case the display file is left as it was.
int run_vornwug(std::span<const std::string_view> args, std::int64_t clock, ByteSink& console, ByteSink& err);
// The same with that line on this process's standard error.
int run_vornwug(std::span<const std::string_view> args, std::int64_t clock, ByteSink& console);

}  // namespace wug
