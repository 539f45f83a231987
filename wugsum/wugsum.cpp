#include "wugsum/wugsum.h"

#include <cstdint>
#include <string>

#include "datafile/entries.h"
#include "datafile/text_reader.h"
#include "io/console.h"
#include "io/stdio_file.h"
#include "io/text_writer.h"
#include "wugsum/texts.h"

namespace wug {

namespace {

using exit_status::failure;
using exit_status::success;
using exit_status::usage;

int run_steps(std::span<const std::string_view> args, TextWriter& console, Step& step) {
    if (args.size() == 2 && (args[1] == "-h" || args[1] == "--help")) {
        console.write(wugsum::texts::usage);
        return success;
    }
    if (args.size() != 2) {
        console.write(wugsum::texts::usage);
        return usage;
    }
    step = wugsum::texts::open_failed;
    const std::string name(args[1]);
    StdioFile file = StdioFile::open_read(name);
    if (!file.is_open()) {
        console.write(wugsum::texts::open_failed);
        return failure;
    }
    step = wugsum::texts::read_failed;
    TextReader reader(file);
    const std::uint64_t separators = reader.skip_separators(UINT64_MAX);
    if (reader.failed() || !file.close()) {
        console.write(wugsum::texts::read_failed);
        return failure;
    }
    // No message fits a total that cannot be printed: the status says it.
    step = {};
    console.write(wugsum::texts::total_before);
    console.write(std::to_string(multi_line_entries(separators)));
    console.write(wugsum::texts::total_between);
    console.write(args[1]);
    console.write(wugsum::texts::total_after);
    return success;
}

}  // namespace

int run_wugsum(std::span<const std::string_view> args, ByteSink& console) {
    return run_steps_with_console(
        console, [&](TextWriter& writer, Step& step) { return run_steps(args, writer, step); });
}

}  // namespace wug
