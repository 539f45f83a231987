#include <ctime>
#include <span>
#include <string_view>

#include "cli/console.h"
#include "io/stdio_file.h"
#include "wugview/terminal.h"
#include "wugview/wugview.h"

namespace {

// Ahead of every other object made before main(), CLI11's among them.
[[gnu::init_priority(101)]] const wug::MemoryBeforeMain memory_before_main("wugview");

// Now, and how far local time is ahead of UTC, from the C library.
wug::wugview::Clock clock_now() {
    wug::wugview::Clock clock;
    const std::time_t now = std::time(nullptr);
    if (now == static_cast<std::time_t>(-1)) return clock;
    clock.now = static_cast<std::int64_t>(now);
    std::tm local{};
    std::tm utc{};
    if (!wug::wugview::local_and_utc(now, local, utc)) return clock;
    // The two are at most a day apart: across a new year, one day.
    std::int64_t days = local.tm_yday - utc.tm_yday;
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    const std::int64_t offset =
        ((days * 24 + (local.tm_hour - utc.tm_hour)) * 60 + (local.tm_min - utc.tm_min)) * 60 +
        (local.tm_sec - utc.tm_sec);
    clock.utc_offset = offset;
    return clock;
}

}  // namespace

int main(int argc, char** argv) {
    const wug::wugview::ConsoleSetup console;
    wug::StdioFile input = wug::StdioFile::standard_input();
    wug::StdioFile output = wug::StdioFile::standard_output();
    wug::StdioFile errors = wug::StdioFile::standard_error();
    return wug::run_main(argc, argv, errors, "wugview", [&](std::span<const std::string_view> args) {
        wug::wugview::Context context;
        context.clock = clock_now();
        context.input = wug::wugview::standard_stream_identity(0);
        context.output = wug::wugview::standard_stream_identity(1);
        return wug::run_wugview(args, context, input, output, errors);
    });
}
