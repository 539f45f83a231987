#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "datafile/format.h"

namespace wug {

// Where a fast pass over whole lines stopped. Every line in [start, resume)
// is complete, at most chunk_capacity bytes with its LF, and free of Ctrl-Z and lone CR:
// each is exactly one chunk whose first character is its first byte.
struct LineScan {
    std::size_t resume;     // a chunk start, where reading goes on chunk by chunk
    std::uint64_t counted;  // chunks counted before resume
};

// Counts chunks (every one, or only separator lines) from `start`, a chunk
// start, reading nothing at or after block[end]. Stops before the chunk that
// would make the count reach `wanted`, at a line the text mode must read
// chunk by chunk, or at the unfinished line at `end`.
using LineScanner = LineScan (*)(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                                 bool every_chunk);

// The scan looks at the text a group of this many bytes at a time, and at
// one byte past each group, so it takes only a span longer than a group.
inline constexpr std::size_t scan_group = 64;

// The first LF, CR, Ctrl-Z or zero byte in [from, to), or `to`: where a
// run of bytes that the text mode delivers as they stand ends within a chunk.
using StopFinder = const char* (*)(const char* from, const char* to) noexcept;

// The reference every StopFinder is held to, and the one the reader uses
// where no kernel runs.
[[nodiscard]] const char* find_stop(const char* from, const char* to) noexcept;

struct LineScanKernel {
    const char* name;
    LineScanner scan;
    StopFinder find_stop;
};

// The kernels this processor runs, the fastest first: the reader takes the
// first, tests hold each to reading chunk by chunk and to find_stop(). Empty
// where none is built or none runs, and then the reader reads chunk by
// chunk, which is as fast as anything portable code does.
[[nodiscard]] std::span<const LineScanKernel> line_scan_kernels() noexcept;

}  // namespace wug
