#pragma once

// The few things the standard libraries leave to the operating system.
// Everything else stays portable C++.

#include <cstdio>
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

// While armed, an interrupt, hang-up or terminate signal removes this file
// before the process ends as the signal would have ended it, so that a timed
// event stopped halfway leaves no temporary file. One file at a time; signals
// that were ignored when the process started stay ignored.
void remove_if_interrupted(const std::string& path) noexcept;
void keep_if_interrupted() noexcept;

}  // namespace wug
