// Built with AVX2 enabled; called only where the processor has it.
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

}  // namespace

LineScan scan_lines_avx2(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                         bool every_chunk) noexcept {
    return scan_lines<Avx2>(block, start, end, wanted, every_chunk);
}

}  // namespace wug

#endif
