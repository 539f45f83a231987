#pragma once

// What every program does with its console the same way: the exit statuses,
// and a run whose console output counts as part of the job.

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

}  // namespace wug
