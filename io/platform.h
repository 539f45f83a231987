#pragma once

// The few things the standard libraries leave to the operating system: only
// the system calls differ per platform, the rules built on them do not.

#include <cstdio>
#include <span>
#include <string>

namespace wug {

// Stops the C library from translating line ends on this stream.
void set_binary_mode(std::FILE* stream) noexcept;

// Whether this process may write to an existing file, as a plain open for
// writing would find.
[[nodiscard]] bool may_write(const std::string& path) noexcept;

// Creates a file for writing in binary mode, failing when the name exists;
// the file gets the mode any newly created file gets. nullptr on failure.
[[nodiscard]] std::FILE* create_exclusive(const std::string& path) noexcept;

namespace platform {

using SignalHandler = void (*)(int);

// The signals after which a run should not leave a temporary file behind.
[[nodiscard]] std::span<const int> stopping_signals() noexcept;

// Installs the handler, unless the signal was ignored when the process
// started (as a shell starts background jobs), which stays ignored.
void handle_unless_ignored(int signal_number, SignalHandler handler) noexcept;

// The two calls a signal handler makes; both are safe inside one.
void remove_in_handler(const char* path) noexcept;
// Puts the default action back and raises the signal again, so the process
// ends as the signal would have ended it.
void end_as_signalled(int signal_number) noexcept;

}  // namespace platform

}  // namespace wug
