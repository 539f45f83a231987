#pragma once

// The plain line search, shared by the translation units that compile it
// for different instruction sets; each keeps its own copy.

#include <bit>

#include "wugcheck/plain_lines.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WUG_PLAIN_X86 1
#include <immintrin.h>
#endif

namespace wug::check {

namespace {

constexpr std::size_t group = 64;

struct Masks {
    std::uint64_t lf;
    std::uint64_t cr;
    std::uint64_t control;  // bytes below 0x20 and DEL
};

// Set bits, without the instruction where the processor may lack it.
inline std::size_t count_bits(std::uint64_t bits) noexcept {
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

struct Portable {
    static std::size_t count(std::uint64_t bits) noexcept { return count_bits(bits); }
    static Masks masks(const char* p) noexcept {
        Masks m{0, 0, 0};
        for (unsigned i = 0; i < group; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            const std::uint64_t bit = std::uint64_t{1} << i;
            if (c == '\n') m.lf |= bit;
            if (c == '\r') m.cr |= bit;
            if (c < 0x20 || c == 0x7F) m.control |= bit;
        }
        return m;
    }
};

// Line ends at the start of `bytes`, of lines with the bytes of plain ones.
template <class Kernel>
PlainScan find(const char* bytes, std::size_t size, std::uint32_t* ends, std::size_t most) noexcept {
    PlainScan scan;
    std::size_t start = 0;
    // Four line ends are written for every group whatever it holds, which
    // leaves no branch to guess for most groups: room is kept for them.
    constexpr std::size_t written = 4;
    for (std::size_t g = 0; g + group < size && scan.lines + group + written <= most; g += group) {
        const Masks m = Kernel::masks(bytes + g);
        // A CR right before LF is half of the line end; the byte after the
        // group is looked at for the last.
        const std::uint64_t lf_next = (m.lf >> 1) | (bytes[g + group] == '\n' ? std::uint64_t{1} << 63 : 0);
        const std::uint64_t odd = m.control & ~m.lf & ~(m.cr & lf_next);
        std::uint64_t lf = m.lf;
        // Lines that end before an odd byte are still plain; the one that
        // holds it is not.
        if (odd != 0) lf &= (std::uint64_t{1} << std::countr_zero(odd)) - 1;
        std::uint32_t* out = ends + scan.lines;
        const std::size_t found = Kernel::count(lf);
        for (std::size_t i = 0; i < written; ++i) {
            out[i] = static_cast<std::uint32_t>(g + static_cast<std::size_t>(std::countr_zero(lf)));
            lf &= lf - 1;
        }
        for (std::size_t i = written; lf != 0; ++i, lf &= lf - 1) {
            out[i] = static_cast<std::uint32_t>(g + static_cast<std::size_t>(std::countr_zero(lf)));
        }
        scan.lines += found;
        if (found != 0) start = out[found - 1] + std::size_t{1};
        // The line that goes on past this group is not plain, or too long.
        if (odd != 0 || g + group - start > plain_line_limit + 1) {
            scan.stopped = true;
            return scan;
        }
    }
    return scan;
}

}  // namespace

}  // namespace wug::check
