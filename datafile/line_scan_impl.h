#pragma once

// The x86 line scan kernels, shared by the translation units that compile
// them for different instruction sets. Everything here has internal linkage, so each
// unit keeps its own copy compiled with its own flags.

#include <immintrin.h>

#include <bit>

#include "datafile/line_scan.h"

namespace wug {

namespace {

// What the scan needs to know of a group of raw text, one bit a byte.
static_assert(scan_group == 64, "a group's masks are 64-bit words");

struct Masks {
    std::uint64_t newline;
    std::uint64_t separator;
    // Ctrl-Z, and a CR not followed by LF: the bytes the text mode must look
    // at one by one. This is why 65 bytes are read for 64.
    std::uint64_t hazard;
};

struct Sse2 {
    static std::uint64_t bits(__m128i mask) noexcept {
        return static_cast<std::uint16_t>(_mm_movemask_epi8(mask));
    }
    static Masks masks(const char* bytes) noexcept {
        const __m128i lf = _mm_set1_epi8('\n');
        Masks m{0, 0, 0};
        for (unsigned part = 0; part < 4; ++part) {
            const char* p = bytes + 16 * part;
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
            const __m128i lone_cr =
                _mm_andnot_si128(_mm_cmpeq_epi8(next, lf), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
            const __m128i separator = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator_marks[0])),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8(separator_marks[1])));
            const __m128i hazard = _mm_or_si128(lone_cr, _mm_cmpeq_epi8(v, _mm_set1_epi8('\x1A')));
            const unsigned shift = 16 * part;
            m.newline |= bits(_mm_cmpeq_epi8(v, lf)) << shift;
            m.separator |= bits(separator) << shift;
            m.hazard |= bits(hazard) << shift;
        }
        return m;
    }
};

// Position of the n-th (from 1) set bit.
unsigned nth_bit(std::uint64_t bits, std::uint64_t n) noexcept {
    for (; n > 1; --n) bits &= bits - 1;
    return static_cast<unsigned>(std::countr_zero(bits));
}

// Chunks are counted where they start. The line in progress, the last one
// started, is counted already; where the scan gives up on it, it is taken
// back, and reading resumes at its start.
template <class Kernel, bool every_chunk>
inline LineScan scan(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted) noexcept {
    if (start + scan_group >= end) return {start, 0};
    std::uint64_t counted = 0;
    std::size_t line = start;
    std::uint64_t carry = 1;  // a line starts at bit 0 of the next group
    const auto give_up = [&]() -> LineScan {
        const bool counts = every_chunk || is_separator(block[line]);
        return {line, counted - (counts ? 1 : 0)};
    };
    for (std::size_t group = start; group + scan_group < end; group += scan_group) {
        const Masks m = Kernel::masks(block + group);
        std::uint64_t starts = (m.newline << 1) | carry;
        carry = m.newline >> 63;
        if (m.hazard != 0) {
            // Lines that begin after the hazard are not looked at.
            const unsigned at = static_cast<unsigned>(std::countr_zero(m.hazard));
            starts &= at == 63 ? ~std::uint64_t{0} : (std::uint64_t{2} << at) - 1;
        }
        if (starts == 0) {
            if (m.hazard != 0 || group + scan_group - line > chunk_capacity) return give_up();
            continue;
        }
        // The line in progress ends just before the first start.
        if (group + static_cast<unsigned>(std::countr_zero(starts)) - line > chunk_capacity) return give_up();

        const std::uint64_t counting = every_chunk ? starts : starts & m.separator;
        const auto found = static_cast<unsigned>(std::popcount(counting));
        if (counted + found >= wanted) {
            // Every line before the one found is complete and verified.
            return {group + nth_bit(counting, wanted - counted), wanted - 1};
        }
        counted += found;
        line = group + 63u - static_cast<unsigned>(std::countl_zero(starts));
        if (m.hazard != 0) return give_up();
    }
    return give_up();
}

// The scanner for one kernel, choosing the counting mode once per call.
template <class Kernel>
LineScan scan_lines(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                    bool every_chunk) noexcept {
    return every_chunk ? scan<Kernel, true>(block, start, end, wanted)
                       : scan<Kernel, false>(block, start, end, wanted);
}

}  // namespace

}  // namespace wug
