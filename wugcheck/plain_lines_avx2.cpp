// Built with AVX2 enabled; called only where the processor has it.
#include "wugcheck/plain_lines_impl.h"

#if WUG_PLAIN_X86

namespace wug::check {

namespace {

struct Avx2 {
    // Every processor with AVX2 counts bits in one instruction.
    static std::size_t count(std::uint64_t bits) noexcept {
        return static_cast<std::size_t>(std::popcount(bits));
    }
    static std::uint64_t bits(__m256i mask) noexcept {
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(mask))};
    }
    static Masks masks(const char* p) noexcept {
        const __m256i below = _mm256_set1_epi8(0x1F);
        Masks m{0, 0, 0};
        for (unsigned half = 0; half < 2; ++half) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
            const __m256i control = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, below), below),
                                                    _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7F)));
            const unsigned shift = 32 * half;
            m.lf |= bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))) << shift;
            m.cr |= bits(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'))) << shift;
            m.control |= bits(control) << shift;
        }
        return m;
    }
};

}  // namespace

PlainScan find_plain_lines_avx2(const char* bytes, std::size_t size, std::uint32_t* ends,
                                std::size_t most) noexcept {
    return find<Avx2>(bytes, size, ends, most);
}

}  // namespace wug::check

#endif
