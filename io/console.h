#pragma once

// What every program does with its console the same way: the exit statuses,
// a run whose console output counts as part of the job, how a name from
// outside is shown, and the newer programs' messages.

#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "io/byte_stream.h"
#include "io/text_writer.h"

namespace wug::exit_status {

inline constexpr int success = 0;
// The job failed: a file could not be read or written, or the console.
inline constexpr int failure = 1;
// The command line was wrong.
inline constexpr int usage = 2;

}  // namespace wug::exit_status

namespace wug {

// Runs `steps(TextWriter&)` with the console as DOS text and returns its
// status, or a failure when the console could not take all of it: a timed
// event must not see success for text nobody got.
template <class Steps>
int run_with_console(ByteSink& console, Steps&& steps) {
    TextWriter writer(console);
    int status = std::forward<Steps>(steps)(writer);
    if (!writer.flush()) status = exit_status::failure;
    return status;
}

// The message of the step that is running, should memory run out in it:
// fixed text without a line end, which needs neither conversion nor memory.
using Step = std::string_view;

// run_with_console() for `steps(TextWriter&, Step&)`, which names each step
// as it begins: when memory runs out, that step's message is what the
// console gets, and the run fails.
template <class Steps>
int run_steps_with_console(ByteSink& console, Steps&& steps) {
    Step step;
    try {
        return run_with_console(console, [&](TextWriter& writer) { return steps(writer, step); });
    } catch (const std::bad_alloc&) {
        if (!step.empty()) (void)console.write(step);
        (void)console.flush();
        return exit_status::failure;
    }
}

// A name from outside (a file name, an option's value) as messages show it:
// no control byte in it may reach the terminal, so each control (C0, DEL,
// C1 as a raw byte or as UTF-8) is shown as '?'; all else stays as given.
[[nodiscard]] std::string shown_name(std::string_view name);

// "PROGRAM: DOING NAME in FOLDER: WHY", a line of its own on standard error,
// as vornwug and wugsum say which file failed beside their fixed messages.
// FOLDER is where a relative name was looked for: the current folder as the
// system reports it; none for a name that starts at a root. Names are shown
// as shown_name() shows them.
void report_file_failure(ByteSink& err, std::string_view program, std::string_view doing,
                         std::string_view name, std::string_view why);

// After "PROGRAM: ", when standard input is a terminal that is waited for.
#ifdef _WIN32
inline constexpr std::string_view reading_terminal = "reading standard input; end it with Ctrl-Z then Enter";
#else
inline constexpr std::string_view reading_terminal =
    "reading standard input; end it with Ctrl-D at the start of a line";
#endif

// Hands `text` to `sink` and flushes it, for a message whose own failure
// has nowhere else to be told.
void write_text(ByteSink& sink, std::string_view text);

// "PROGRAM: WHAT: WHY", a line of its own, as the newer programs say what
// went wrong with a file on standard error; `what` is shown as shown_name()
// shows it.
void report_failure(ByteSink& err, std::string_view program, std::string_view what, std::string_view why);

}  // namespace wug
