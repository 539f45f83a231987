#pragma once

// What a program asks of the system it runs on where each system answers
// its own way; the rest of the platform layer is io/'s own.

#include <string>
#include <string_view>

namespace wug {

// A file-size limit reached while writing is reported as a failed write
// rather than ending the process.
void fail_writes_past_size_limit() noexcept;

// Whether the system reaches the name through the link of a descriptor
// (/dev/stdout, /proc/self/fd/N, in whatever spelling or behind a link of
// one's own), which stands for a file the process was given rather than for
// a file of its own.
[[nodiscard]] bool names_descriptor(const std::string& name);

// Why opening `path` failed, from the errno value the open gave: a folder
// is said to be one where the system says only that access is denied.
[[nodiscard]] int why_not_opened(const std::string& path, int error) noexcept;

// After "PROGRAM: ", when standard input is a terminal that is waited for:
// how input typed there is ended on this system.
extern const std::string_view reading_terminal;

}  // namespace wug
