#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "io/byte_stream.h"
#include "wugview/read_file.h"
#include "wugview/texts.h"

namespace wug {

// One whole run: args as the process got them (program name first) and the
// three standard streams. Returns the exit status: 0 when every file was
// shown, 1 when a file could not be opened or read (the others are still
// shown) or standard output failed, 2 for a wrong command line.
int run_wugview(std::span<const std::string_view> args, ByteSource& standard_input, ByteSink& standard_output,
                ByteSink& standard_error);

namespace wugview {
// The time the date and time @-codes show.
struct Clock {
    std::int64_t now = 0;         // seconds since 1970 UTC
    std::int64_t utc_offset = 0;  // the seconds local time is ahead of UTC
};

// What the process was given besides its arguments and streams.
struct Context {
    Clock clock;
    // The regular files standard input and standard output are, if they
    // are: no file is shown that is either.
    std::optional<FileIdentity> input;
    std::optional<FileIdentity> output;
    // What files shown in place may add to one file shown, in all.
    std::uint64_t in_place_limit = texts::in_place_limit;
};
}  // namespace wugview

// As above, with the clock: the overload without it shows the clock at 0.
int run_wugview(std::span<const std::string_view> args, const wugview::Clock& clock,
                ByteSource& standard_input, ByteSink& standard_output, ByteSink& standard_error);
int run_wugview(std::span<const std::string_view> args, const wugview::Context& context,
                ByteSource& standard_input, ByteSink& standard_output, ByteSink& standard_error);

}  // namespace wug
