#include "wugsum/wugsum.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

#include "cli/console.h"
#include "datafile/entries.h"
#include "datafile/text_reader.h"
#include "io/stdio_file.h"
#include "io/text_writer.h"
#include "wugsum/texts.h"

namespace wug {

namespace {

using exit_status::failure;
using exit_status::success;
using exit_status::usage;

// A failure's line on standard error, then its message on the console: the
// message has no line end for the line to start after, so on a terminal
// both stay readable. `error` is the errno value of the call that failed.
int report(TextWriter& console, ByteSink& err, std::string_view message, std::string_view doing,
           std::string_view name, int error) {
    report_file_failure(err, wugsum::texts::program, doing, name, std::strerror(error != 0 ? error : EIO));
    console.write(message);
    return failure;
}

int run_steps(std::span<const std::string_view> args, TextWriter& console, ByteSink& err, Step& step) {
    if (args.size() == 2 && (args[1] == "-h" || args[1] == "--help")) {
        console.write(wugsum::texts::usage);
        return success;
    }
    if (args.size() == 2 && args[1] == "--version") {
        console.write(wugsum::texts::version);
        return success;
    }
    if (args.size() != 2) {
        console.write(wugsum::texts::usage);
        // Below the screen, where a terminal shows it last.
        (void)console.flush();
        report_usage_error(err, wugsum::texts::program,
                           wrong_argument_count(args.empty() ? 0 : args.size() - 1, 1));
        return usage;
    }
    step = wugsum::texts::open_failed;
    const std::string name(args[1]);
    StdioFile file = StdioFile::open_read(name);
    if (!file.is_open())
        return report(console, err, wugsum::texts::open_failed, wugsum::texts::cannot_open, name, errno);
    step = wugsum::texts::read_failed;
    TextReader reader(file);
    const std::uint64_t separators = reader.skip_separators(UINT64_MAX);
    if (reader.failed())
        return report(console, err, wugsum::texts::read_failed, wugsum::texts::cannot_read, name,
                      reader.error());
    if (!file.close())
        return report(console, err, wugsum::texts::read_failed, wugsum::texts::cannot_read, name, errno);
    // No message fits a total that cannot be printed: the status says it.
    step = {};
    console.write(wugsum::texts::total_before);
    console.write(std::to_string(multi_line_entries(separators)));
    console.write(wugsum::texts::total_between);
    console.write(shown_name(args[1]));
    console.write(wugsum::texts::total_after);
    return success;
}

}  // namespace

int run_wugsum(std::span<const std::string_view> args, ByteSink& console, ByteSink& err) {
    // Standard error says memory ran out before the console gets the step's
    // message.
    return run_steps_with_console(console, err, wugsum::texts::program, [&](TextWriter& writer, Step& step) {
        return run_steps(args, writer, err, step);
    });
}

int run_wugsum(std::span<const std::string_view> args, ByteSink& console) {
    StdioFile err = StdioFile::standard_error();
    return run_wugsum(args, console, err);
}

}  // namespace wug
