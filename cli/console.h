#pragma once

// What every program does with its console the same way: the exit statuses,
// a run whose console output counts as part of the job, memory that runs
// out, how a name from outside is shown, and the messages on standard error.

#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/byte_stream.h"
#include "io/system.h"
#include "io/text_writer.h"

namespace wug::exit_status {

inline constexpr int success = 0;
// The job failed: a file could not be read or written, or the console.
inline constexpr int failure = 1;
// The command line was wrong.
inline constexpr int usage = 2;

}  // namespace wug::exit_status

namespace wug {

// Hands `text` to `sink` and flushes it, for a message whose own failure
// has nowhere else to be told.
void write_text(ByteSink& sink, std::string_view text);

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

// While one lives, memory that runs out ends in std::bad_alloc even where
// the C++ runtime has nothing left to make the exception from, which would
// otherwise end the process by a signal: a reserve taken first is given
// back just before the exception is made, and so is there for it and for
// the handlers that report it. One inside another shares the outer one's.
class MemoryReserve {
  public:
    MemoryReserve() noexcept;
    MemoryReserve(const MemoryReserve&) = delete;
    MemoryReserve& operator=(const MemoryReserve&) = delete;
    ~MemoryReserve();
    // False when not even the reserve could be taken: memory has run out
    // already, before anything was done.
    [[nodiscard]] bool held() const noexcept { return held_; }

  private:
    bool held_ = false;
    bool outermost_ = false;
    std::new_handler previous_ = nullptr;
};

// Before main() no exception can be caught, and the objects made then
// (CLI11's validators) take memory: one of these, made first of them all,
// has memory that runs out then told as "PROGRAM: memory ran out" on
// standard error and the process ended with a failure, rather than by a
// signal. Nothing of the run exists yet to be cleaned up.
class MemoryBeforeMain {
  public:
    explicit MemoryBeforeMain(const char* program) noexcept;
};

// "PROGRAM: memory ran out", a line of its own, said without memory.
void report_memory_ran_out(ByteSink& err, std::string_view program);

// Runs `run()` and returns its status; should memory run out in it (or
// before it), standard error says so and the run fails. What the run made
// is gone with its stack by then: a temporary file has been removed.
template <class Run>
int run_reporting_memory(ByteSink& err, std::string_view program, Run&& run) {
    const MemoryReserve reserve;
    if (reserve.held()) {
        try {
            return std::forward<Run>(run)();
        } catch (const std::bad_alloc&) {
        }
    }
    report_memory_ran_out(err, program);
    return exit_status::failure;
}

// For main(): `run(args)` with main's arguments as the programs take them,
// which takes memory, and so comes after the reserve. A file-size limit
// reached on any file, standard output and a spool among them, fails that
// write, which the run reports, rather than ending the process.
template <class Run>
int run_main(int argc, char** argv, ByteSink& err, std::string_view program, Run&& run) {
    fail_writes_past_size_limit();
    return run_reporting_memory(err, program, [&] {
        const std::vector<std::string_view> args(argv, argv + argc);
        return std::forward<Run>(run)(std::span<const std::string_view>(args));
    });
}

// The message of the step that is running, should memory run out in it:
// fixed text without a line end, which needs neither conversion nor memory.
using Step = std::string_view;

// run_with_console() for `steps(TextWriter&, Step&)`, which names each step
// as it begins: when memory runs out, standard error says so, then the
// console gets that step's message, and the run fails.
template <class Steps>
int run_steps_with_console(ByteSink& console, ByteSink& err, std::string_view program, Steps&& steps) {
    Step step;
    const MemoryReserve reserve;
    if (reserve.held()) {
        try {
            return run_with_console(console, [&](TextWriter& writer) { return steps(writer, step); });
        } catch (const std::bad_alloc&) {
        }
    }
    report_memory_ran_out(err, program);
    if (!step.empty()) (void)console.write(step);
    (void)console.flush();
    return exit_status::failure;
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

// "PROGRAM: WHAT: WHY", a line of its own: how a program whose options
// CLI11 reads says what went wrong with a file on standard error; `what` is shown as shown_name()
// shows it.
void report_failure(ByteSink& err, std::string_view program, std::string_view what, std::string_view why);

// "PROGRAM: WHY", a line of its own on standard error, for what was wrong
// with a command line; a value quoted in `why` is shown as shown_name()
// shows it by the caller.
void report_usage_error(ByteSink& err, std::string_view program, std::string_view why);

// "N arguments given, NEEDED needed", why a command line of the wrong
// length is wrong.
[[nodiscard]] std::string wrong_argument_count(std::size_t given, std::size_t needed);

}  // namespace wug
