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
        // The mask comes back as a signed int, negative when byte 31 matches. Without the unsigned
        // cast, widening 0x80000000 would also set bits 32 to 63 and mark the whole second half of
        // the group.
        return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(mask))};
    }
    static Masks masks(const char* p) noexcept { return group_masks(p).plain; }
    static GroupMasks group_masks(const char* p) noexcept {
        const __m256i below = _mm256_set1_epi8(0x1F);
        GroupMasks m{{0, 0, 0}, 0, 0};
        for (unsigned half = 0; half < 2; ++half) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * half));
            const __m256i lf = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'));
            const __m256i cr = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r'));
            // The unsigned maximum keeps bytes from 0x80 up out of the control mask, which a
            // signed comparison would not.
            const __m256i control = _mm256_or_si256(_mm256_cmpeq_epi8(_mm256_max_epu8(v, below), below),
                                                    _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x7F)));
            const __m256i separator =
                _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(separator_marks[0])),
                                _mm256_cmpeq_epi8(v, _mm256_set1_epi8(separator_marks[1])));
            const __m256i blankish =
                _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(' ')), _mm256_or_si256(lf, cr));
            // The second half's bits move up by 32, so byte 40 of the group, bit 8 of its half,
            // becomes bit 40.
            const unsigned shift = 32 * half;
            m.plain.lf |= bits(lf) << shift;
            m.plain.cr |= bits(cr) << shift;
            m.plain.control |= bits(control) << shift;
            m.separator |= bits(separator) << shift;
            m.blankish |= bits(blankish) << shift;
        }
        return m;
    }
};

}  // namespace

// This has external linkage so that plain_lines.cpp can call it through its own declaration, whose
// parameters must stay the same as these. The template and kernel behind it sit in unnamed
// namespaces, so the linker cannot merge their AVX2 code with the copies made for other
// processors.
PlainScan find_plain_lines_avx2(const char* bytes, std::size_t size, std::uint32_t* ends,
                                std::size_t most) noexcept {
    return find<Avx2>(bytes, size, ends, most);
}

PlainGroups take_plain_groups_avx2(const char* bytes, std::size_t size, const PlainWugs& open,
                                   PlainSeparator* records, std::size_t most) noexcept {
    return take_groups<Avx2>(bytes, size, open, records, most);
}

}  // namespace wug::check

#endif
