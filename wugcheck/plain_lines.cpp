#include "wugcheck/plain_lines.h"

#include "datafile/line_scan.h"
#include "wugcheck/plain_lines_impl.h"

namespace wug::check {

#if WUG_PLAIN_X86
PlainScan find_plain_lines_avx2(const char* bytes, std::size_t size, std::uint32_t* ends,
                                std::size_t most) noexcept;

namespace {

struct Sse2 {
    static std::size_t count(std::uint64_t bits) noexcept { return count_bits(bits); }
    static std::uint64_t bits(__m128i mask) noexcept {
        return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(mask))};
    }
    static Masks masks(const char* p) noexcept {
        const __m128i below = _mm_set1_epi8(0x1F);
        Masks m{0, 0, 0};
        for (unsigned part = 0; part < 4; ++part) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
            const __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, below), below),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
            const unsigned shift = 16 * part;
            m.lf |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))) << shift;
            m.cr |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))) << shift;
            m.control |= bits(control) << shift;
        }
        return m;
    }
    static GroupMasks group_masks(const char* p) noexcept {
        GroupMasks m{masks(p), 0, 0};
        for (unsigned part = 0; part < 4; ++part) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
            const __m128i separator = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(separator_marks[0])),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8(separator_marks[1])));
            const __m128i blankish = _mm_or_si128(
                _mm_cmpeq_epi8(v, _mm_set1_epi8(' ')),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))));
            const unsigned shift = 16 * part;
            m.separator |= bits(separator) << shift;
            m.blankish |= bits(blankish) << shift;
        }
        return m;
    }
};

}  // namespace
#endif

#if WUG_PLAIN_X86
PlainGroups take_plain_groups_avx2(const char* bytes, std::size_t size, const PlainWugs& open,
                                   PlainSeparator* records, std::size_t most) noexcept;
#endif

PlainGrouper plain_grouper(PlainKernel which) noexcept {
#if WUG_PLAIN_X86
    const bool avx2 = line_scanner(ScanKernel::avx2) != nullptr;
    switch (which) {
        case PlainKernel::automatic:
            return avx2 ? take_plain_groups_avx2 : take_groups<Sse2>;
        case PlainKernel::avx2:
            return avx2 ? take_plain_groups_avx2 : nullptr;
        case PlainKernel::sse2:
            return take_groups<Sse2>;
        case PlainKernel::portable:
            return take_groups<Portable>;
    }
    return nullptr;
#else
    return which == PlainKernel::automatic || which == PlainKernel::portable ? take_groups<Portable>
                                                                             : nullptr;
#endif
}

PlainFinder plain_finder(PlainKernel which) noexcept {
#if WUG_PLAIN_X86
    // The line scan knows whether the processor runs AVX2.
    const bool avx2 = line_scanner(ScanKernel::avx2) != nullptr;
    switch (which) {
        case PlainKernel::automatic:
            return avx2 ? find_plain_lines_avx2 : find<Sse2>;
        case PlainKernel::avx2:
            return avx2 ? find_plain_lines_avx2 : nullptr;
        case PlainKernel::sse2:
            return find<Sse2>;
        case PlainKernel::portable:
            return find<Portable>;
    }
    return nullptr;
#else
    return which == PlainKernel::automatic || which == PlainKernel::portable ? find<Portable> : nullptr;
#endif
}

}  // namespace wug::check
