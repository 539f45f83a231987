// Built with AVX2 enabled; called only where the processor has it.
#include <algorithm>
#include <array>

#include "datafile/line_scan_impl.h"

#if WUG_X86_KERNELS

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

// Text where every line is one plain chunk, the usual datafile, is counted
// without looking at lines one by one: each 32-byte vector gives its line
// starts (the bytes after a LF) to a counter of its own, and everything that
// would make the text mode read a line differently (a Ctrl-Z, a lone CR, a
// line too long for a chunk) is only gathered, to be looked at once a batch
// of groups. The count ends before a batch where any of it turns up, and the
// exact scan goes on from there; false when that is the first batch.
template <bool every_chunk>
bool count_plain(const char* block, std::size_t start, std::size_t end, LineScan& result) noexcept {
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
    __m256i odd = _mm256_setzero_si256();  // Ctrl-Z and lone CR seen
    std::uint64_t run = 0;                 // bytes since the last LF
    std::uint64_t widest = 0;              // the most bytes before a LF
    const auto vector_at = [&](std::size_t at, __m256i& starts) {
        const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + at));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + at + 1));
        const __m256i newline = _mm256_cmpeq_epi8(here, lf);
        const __m256i lone_cr = _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lf), _mm256_cmpeq_epi8(here, cr));
        odd = _mm256_or_si256(odd, _mm256_or_si256(lone_cr, _mm256_cmpeq_epi8(here, ctrl_z)));
        const __m256i opens =
            every_chunk
                ? newline
                : _mm256_and_si256(newline, _mm256_cmpeq_epi8(_mm256_shuffle_epi8(mark_table, next), next));
        starts = _mm256_sub_epi8(starts, opens);
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(newline)));
    };
    // The bytes looked at and found plain so far: [start, clean). A batch
    // with something odd in it ends the count before it, so one long line
    // costs the exact scan of a batch, not of the whole span.
    std::size_t clean = start;
    std::uint64_t found = 0;
    for (std::size_t group = 0; group < groups;) {
        // Each group adds at most 2 to a byte of the counter.
        const std::size_t batch_end = std::min(groups, group + 127);
        __m256i starts = _mm256_setzero_si256();
        for (; group < batch_end; ++group) {
            const std::size_t at = start + group * scan_group;
            const std::uint64_t low = vector_at(at, starts);
            const std::uint64_t newlines = low | vector_at(at + 32, starts) << 32;
            // Without a jump on whether the group has a LF, which varies:
            // the bits are never all clear, so the bit scans need no test.
            const std::uint64_t none = std::uint64_t{0} - static_cast<std::uint64_t>(newlines == 0);
            const auto first =
                static_cast<unsigned>(__builtin_ctzll(newlines | (none & (std::uint64_t{1} << 63))));
            const auto after = static_cast<unsigned>(__builtin_clzll(newlines | (none & 1U)));
            widest = std::max(widest, run + first + (none & 1U));
            run = after + (none & (run + 1));
        }
        // A line of chunk_capacity bytes with its LF has one less before it.
        if (widest >= chunk_capacity || !_mm256_testz_si256(odd, odd)) break;
        alignas(32) std::array<std::uint64_t, 4> sums{};
        _mm256_store_si256(reinterpret_cast<__m256i*>(sums.data()),
                           _mm256_sad_epu8(starts, _mm256_setzero_si256()));
        found += sums[0] + sums[1] + sums[2] + sums[3];
        clean = start + group * scan_group;
    }
    if (clean == start) return false;
    // The last line start: every line before it lies wholly in the bytes
    // looked at.
    std::size_t last = clean;
    while (last > start && block[last - 1] != '\n') --last;
    const auto counts = [&](std::size_t at) { return every_chunk || is_separator(block[at]); };
    if (counts(start)) ++found;
    if (counts(last)) --found;
    result = {last, found};
    return true;
}

}  // namespace

LineScan scan_lines_avx2(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                         bool every_chunk) noexcept {
    // Only where the chunk wanted cannot lie, as every chunk takes a byte.
    LineScan plain{};
    if (wanted > end - start && end - start > scan_group &&
        (every_chunk ? count_plain<true>(block, start, end, plain)
                     : count_plain<false>(block, start, end, plain)))
        return plain;
    return scan_lines<Avx2>(block, start, end, wanted, every_chunk);
}

}  // namespace wug

#endif
