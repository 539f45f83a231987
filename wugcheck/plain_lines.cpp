/*
 * Picks which build of the plain line search a caller gets. plain_finder() and plain_grouper()
 * each offer choose() an AVX2, an SSE2 and a portable function, and it returns one of them or
 * nullptr, by the kernel asked for and what the processor runs. The SSE2 functions are the shared
 * templates instantiated here with the Sse2 kernel; the AVX2 ones are only declared, as they are
 * compiled in a unit of their own.
 */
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
            // SSE2 orders bytes only as signed, which would put 0x80 and up below 0x20. The
            // unsigned maximum with 0x1F equals 0x1F just for bytes up to 0x1F: 0x0A gives 0x1F
            // and counts as control, 0xE9 stays 0xE9 and does not.
            const __m128i control = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(v, below), below),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
            // Bit n of each mask stands for byte n of the group, so byte 3 of part 2 lands on bit
            // 35.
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

namespace {

// The kernel asked for, or for `automatic` the widest this processor runs;
// nullptr for one it does not run. The line scan knows whether it runs AVX2.
template <class Function>
Function choose(PlainKernel which, Function avx2, Function sse2, Function portable) noexcept {
#if WUG_PLAIN_X86
    // Clearing the pointer serves both cases below: automatic falls back to SSE2, and an explicit
    // request for AVX2 gets nullptr.
    if (line_scanner(ScanKernel::avx2) == nullptr) avx2 = nullptr;
    switch (which) {
        case PlainKernel::automatic:
            return avx2 != nullptr ? avx2 : sse2;
        case PlainKernel::avx2:
            return avx2;
        case PlainKernel::sse2:
            return sse2;
        case PlainKernel::portable:
            return portable;
    }
    return nullptr;
#else
    (void)avx2;
    (void)sse2;
    return which == PlainKernel::automatic || which == PlainKernel::portable ? portable : nullptr;
#endif
}

}  // namespace

// The type is spelled out for choose() because a bare nullptr or the name of a template instance
// gives it no single Function to deduce.
PlainGrouper plain_grouper(PlainKernel which) noexcept {
#if WUG_PLAIN_X86
    return choose<PlainGrouper>(which, take_plain_groups_avx2, take_groups<Sse2>, take_groups<Portable>);
#else
    return choose<PlainGrouper>(which, nullptr, nullptr, take_groups<Portable>);
#endif
}

PlainFinder plain_finder(PlainKernel which) noexcept {
#if WUG_PLAIN_X86
    return choose<PlainFinder>(which, find_plain_lines_avx2, find<Sse2>, find<Portable>);
#else
    return choose<PlainFinder>(which, nullptr, nullptr, find<Portable>);
#endif
}

}  // namespace wug::check
