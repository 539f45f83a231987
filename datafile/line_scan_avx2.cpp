// Built with AVX2 enabled; called only where the processor has it.
#include <algorithm>
#include <array>

#include "datafile/line_scan_impl.h"

namespace wug {

namespace {

struct Avx2 {
    static std::uint64_t bits(__m256i mask) noexcept {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(mask));
    }
    static Masks masks(const char* bytes) noexcept {
        const __m256i lf = _mm256_set1_epi8('\n');
        __m256i hazard[2];
        Masks m{0, 0, 0};
        for (unsigned half = 0; half < 2; ++half) {
            const char* p = bytes + 32 * half;
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
            const __m256i lone_cr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf),
                                                        _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
            const __m256i separator =
                _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(separator_marks[0])),
                                _mm256_cmpeq_epi8(v, _mm256_set1_epi8(separator_marks[1])));
            hazard[half] = _mm256_or_si256(lone_cr, _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\x1A')));
            const unsigned shift = 32 * half;
            m.newline |= bits(_mm256_cmpeq_epi8(v, lf)) << shift;
            m.separator |= bits(separator) << shift;
        }
        // Hazards are rare: one test for both halves, the exact bits only when needed.
        const __m256i any = _mm256_or_si256(hazard[0], hazard[1]);
        if (!_mm256_testz_si256(any, any)) m.hazard = bits(hazard[0]) | bits(hazard[1]) << 32;
        return m;
    }
};

// Text where the lines are clean (read as they stand), the usual datafile, is counted without
// looking at its lines one by one: each 32-byte vector gives the chunk starts
// it holds to a counter of its own, and a group where the text mode would read
// differently (a Ctrl-Z, a lone CR, for every chunk a line too long for one)
// ends the count before it; the exact scan goes on from there. False when
// that is the first group.
//
// Counting separator lines, a line longer than a chunk changes nothing
// unless one of its later chunks begins with a separator mark: so only a mark
// that is not at a line start, and lies a chunk or more into its line, ends
// the count; lines need not be measured.
template <bool every_chunk>
bool count_clean(const char* block, std::size_t start, std::size_t end, LineScan& result) noexcept {
    // The vectors one byte on see what follows each byte looked at, so the
    // groups stay short of end.
    const std::size_t groups = (end - start - 1) / scan_group;
    if (groups == 0) return false;
    static_assert(static_cast<unsigned char>(separator_marks[0]) < 0x80 &&
                      static_cast<unsigned char>(separator_marks[1]) < 0x80 &&
                      (separator_marks[0] & 15) != (separator_marks[1] & 15),
                  "a table by low nibble tells the separator marks apart");
    alignas(32) std::array<char, 32> marks{};
    marks.fill('\xFF');
    for (const char mark : separator_marks) {
        marks[static_cast<unsigned>(mark) & 15U] = mark;
        marks[16 + (static_cast<unsigned>(mark) & 15U)] = mark;
    }
    const __m256i mark_table = _mm256_load_si256(reinterpret_cast<const __m256i*>(marks.data()));
    const __m256i lf = _mm256_set1_epi8('\n');
    const __m256i cr = _mm256_set1_epi8('\r');
    const __m256i ctrl_z = _mm256_set1_epi8('\x1A');

    // What 32 bytes from `at` hold, the byte after each looked at with it.
    struct Half {
        __m256i newline;  // LF here
        __m256i opens;    // a chunk starts after this byte
        __m256i inside;   // separator lines: a mark after this byte, which is no LF
        __m256i odd;      // Ctrl-Z or lone CR here
    };
    const auto half_at = [&](std::size_t at) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + at + 1));
        Half h{};
        h.newline = _mm256_cmpeq_epi8(here, lf);
        const __m256i lone_cr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr));
        h.odd = _mm256_or_si256(lone_cr, _mm256_cmpeq_epi8(here, ctrl_z));
        if constexpr (every_chunk) {
            h.opens = h.newline;
        } else {
            const __m256i mark = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(mark_table, next), next);
            h.opens = _mm256_and_si256(h.newline, mark);
            h.inside = _mm256_andnot_si256(h.newline, mark);
        }
        return h;
    };
    const auto bits = [](__m256i mask) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(mask)));
    };
    // A mark at `at` that no LF precedes: whether a chunk can begin there,
    // that is whether it lies a chunk or more past its line's start.
    const auto chunk_may_start = [&](std::size_t at) {
        if (at - start < chunk_capacity) return false;
        for (std::size_t back = 1; back <= chunk_capacity; ++back) {
            if (block[at - back] == '\n') return false;
        }
        return true;
    };

    std::uint64_t run = 0;    // every chunk: bytes since the last LF
    std::uint64_t found = 0;  // chunk starts counted, after `start`
    std::size_t group = 0;    // groups looked at and found clean
    bool stopped = false;
    while (group < groups && !stopped) {
        // Each group adds at most 2 to a byte of the counter.
        const std::size_t batch_end = std::min(groups, group + 127);
        __m256i starts = _mm256_setzero_si256();
        for (; group < batch_end; ++group) {
            const std::size_t at = start + group * scan_group;
            const Half low = half_at(at);
            const Half high = half_at(at + 32);
            const __m256i odd = _mm256_or_si256(low.odd, high.odd);
            if (!_mm256_testz_si256(odd, odd)) {
                stopped = true;
                break;
            }
            if constexpr (every_chunk) {
                // Without a jump on whether the group has a LF, which
                // varies: the bits are never all clear, so the bit scans
                // need no test. A line of chunk_capacity bytes with its LF
                // has one less before it.
                const std::uint64_t newlines = bits(low.newline) | bits(high.newline) << 32;
                const std::uint64_t none = std::uint64_t{0} - static_cast<std::uint64_t>(newlines == 0);
                const auto first =
                    static_cast<unsigned>(__builtin_ctzll(newlines | (none & (std::uint64_t{1} << 63))));
                const auto after = static_cast<unsigned>(__builtin_clzll(newlines | (none & 1U)));
                if (run + first + (none & 1U) >= chunk_capacity) {
                    stopped = true;
                    break;
                }
                run = after + (none & (run + 1));
            } else {
                const __m256i inside = _mm256_or_si256(low.inside, high.inside);
                if (!_mm256_testz_si256(inside, inside)) [[unlikely]] {
                    std::uint64_t at_marks = bits(low.inside) | bits(high.inside) << 32;
                    bool chunk_mark = false;
                    for (; at_marks != 0 && !chunk_mark; at_marks &= at_marks - 1)
                        chunk_mark =
                            chunk_may_start(at + 1 + static_cast<unsigned>(std::countr_zero(at_marks)));
                    if (chunk_mark) {
                        stopped = true;
                        break;
                    }
                }
            }
            starts = _mm256_sub_epi8(_mm256_sub_epi8(starts, low.opens), high.opens);
        }
        alignas(32) std::array<std::uint64_t, 4> sums{};
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums.data()),
                           _mm256_sad_epu8(starts, _mm256_setzero_si256()));
        found += sums[0] + sums[1] + sums[2] + sums[3];
    }
    if (group == 0) return false;
    // The bytes looked at and found clean: [start, clean). The last line
    // start in them; every line before it lies wholly in them.
    const std::size_t clean = start + group * scan_group;
    std::size_t last = clean;
    while (last > start && block[last - 1] != '\n') --last;
    const auto counts = [&](std::size_t at) { return every_chunk || is_separator(block[at]); };
    if (counts(start)) ++found;
    if (counts(last)) --found;
    if constexpr (!every_chunk) {
        // A line too long for a chunk is read on from its last chunk start
        // in the bytes looked at: the chunks before it begin with no mark. A
        // CR at the end is that of a CR LF, and goes into the chunk that
        // takes the LF.
        const std::size_t rest = clean - last - (block[clean - 1] == '\r' ? 1 : 0);
        const std::size_t chunks = rest / chunk_capacity;
        if (chunks > 0 && counts(last)) ++found;
        last += chunks * chunk_capacity;
    }
    result = {last, found};
    return true;
}

}  // namespace

LineScan scan_lines_avx2(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                         bool every_chunk) noexcept {
    // Only where the chunk wanted cannot lie, as every chunk takes a byte.
    LineScan counted{};
    if (wanted > end - start && end - start > scan_group &&
        (every_chunk ? count_clean<true>(block, start, end, counted)
                     : count_clean<false>(block, start, end, counted)))
        return counted;
    return scan_lines<Avx2>(block, start, end, wanted, every_chunk);
}

}  // namespace wug
