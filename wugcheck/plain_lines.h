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

// What the grouper is told of the WUG open where it starts, and of the
// WUGs whose rows need counting.
struct PlainWugs {
    std::uint64_t lines = 0;  // of the open WUG so far
    bool text = false;        // whether any of them has text
    // The least lines for which a WUG's rows may be too many; at least 1.
    std::uint64_t tall_lines = 1;
};

// A WUG closed among plain lines taken a group at a time that needs a look
// of its own: it has no text, or at least `tall_lines` lines.
struct PlainSeparator {
    std::uint64_t wug;     // separator lines taken before the one that closes it
    std::uint64_t opened;  // lines taken before the one that opened it; not for wug 0
    std::uint64_t lines;   // its lines, those before the run too
    bool text;
};

// Room the grouper keeps for the WUGs of one more group.
inline constexpr std::size_t plain_record_room = 64 + 3;

struct PlainGroups {
    std::size_t taken = 0;       // bytes of whole lines
    std::uint64_t lines = 0;     // those lines
    std::uint64_t crlf = 0;      // of them, ending in CR LF
    std::uint64_t first_lf = 0;  // the first to end in LF alone, from 1; 0 for none
    std::uint64_t first_crlf = 0;
    std::uint64_t separators = 0;  // separator lines taken
    std::uint64_t opened = 0;      // lines taken before the last of them
    std::size_t records = 0;       // in `records`
    std::uint64_t text_lines = 0;  // of the WUG left open, those before the run too
    bool text = false;             // whether it has text
};

// Takes plain lines a group of bytes at a time from the start of the
// `size` bytes at `bytes`, while every line in the group is one that
// neither is blank nor could be (begins with a space, CR or LF) and is
// well short of too long: text lines, all of them with text, and separator
// lines. Stops at the start of the line where that no longer holds, near
// the end of the bytes, or when fewer than plain_record_room of the `most`
// records are left.
using PlainGrouper = PlainGroups (*)(const char* bytes, std::size_t size, const PlainWugs& open,
                                     PlainSeparator* records, std::size_t most) noexcept;
[[nodiscard]] PlainGrouper plain_grouper(PlainKernel which = PlainKernel::automatic) noexcept;

}  // namespace wug::check
