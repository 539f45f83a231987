#pragma once

// Lines the text-mode reader delivers as they stand: each is exactly one
// chunk, its bytes its text but for the line end, and nothing in it is read
// any other way than as a character that takes a column.

#include <cstddef>
#include <cstdint>

#include "datafile/format.h"

namespace wug::check {

// A plain line: printable bytes (0x20-0x7E) and bytes from 0x80 up, at
// most chunk_capacity - 1 of them, then LF or CR LF.
inline constexpr std::size_t plain_line_limit = chunk_capacity - 1;

struct PlainScan {
    std::size_t lines = 0;  // lines found, their LFs' offsets in `ends`
    bool stopped = false;   // at a line that is not plain, rather than for room or near the end of the bytes
};

// Finds the ends of the lines at the start of the `size` bytes at `bytes`
// whose bytes are those of plain lines, one after another, fewer than
// `most` of them; `ends` has room for `most`. Their length is the caller's
// to check. The last bytes are never looked at: a line that reaches them
// is left for another call with more bytes after it, or for the reader.
using PlainFinder = PlainScan (*)(const char* bytes, std::size_t size, std::uint32_t* ends,
                                  std::size_t most) noexcept;

enum class PlainKernel { automatic, portable, sse2, avx2 };

// The widest finder this processor runs, or the one asked for when it runs
// here; nullptr when it does not.
[[nodiscard]] PlainFinder plain_finder(PlainKernel which = PlainKernel::automatic) noexcept;

}  // namespace wug::check
