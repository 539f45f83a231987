/*
 * Measures the run of printable ASCII and tabs that begins some bytes, and tells whether a tab is
 * in it. A plain loop does it anywhere; with SSE2 a kernel takes 16 bytes at a time and leaves the
 * tail to that loop. Both must agree on every input, since callers may use either.
 */
#include "wugmake/printable_run.h"

#if WUG_PRINTABLE_RUN_SSE2
#include <emmintrin.h>

#include <bit>
#endif

namespace wug::wugmake {

PrintableRun printable_run(std::string_view bytes) noexcept {
    bool tabs = false;
    std::size_t i = 0;
    for (; i < bytes.size(); ++i) {
        // Bytes from 0x80 up end the run too: below ' ' where char is signed, past 0x7F where it
        // is not.
        if (bytes[i] == '\t') {
            tabs = true;
        } else if (bytes[i] < ' ' || bytes[i] >= '\x7F') {
            break;
        }
    }
    return {i, tabs};
}

#if WUG_PRINTABLE_RUN_SSE2
namespace {

// Making a datafile of Debian's fortunes, wugmake takes 1.35 to 1.4 times
// strfile's time with the loop above, and 1.2 with this.
PrintableRun printable_run_sse2(std::string_view bytes) noexcept {
    std::size_t i = 0;
    unsigned tabs = 0;
    const __m128i low = _mm_set1_epi8(0x20);
    const __m128i span = _mm_set1_epi8(0x7E - 0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        // The subtraction wraps, so one unsigned comparison tests both bounds: 0x1F becomes 0xFF
        // and 0x7F becomes 0x5F, both above 0x5E, while '~' gives just 0x5E.
        const __m128i above = _mm_sub_epi8(v, low);
        const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(above, span), span);
        const __m128i tabbed = _mm_cmpeq_epi8(v, tab);
        const auto tab_bits = static_cast<unsigned>(_mm_movemask_epi8(tabbed));
        const auto outside =
            static_cast<unsigned>(~_mm_movemask_epi8(_mm_or_si128(printable, tabbed))) & 0xFFFFU;
        if (outside != 0) {
            const auto n = static_cast<unsigned>(std::countr_zero(outside));
            // Only tabs before the stopping byte count: with n = 3 the mask is 0b111.
            tabs |= tab_bits & ((1U << n) - 1U);
            return {i + n, tabs != 0};
        }
        tabs |= tab_bits;
    }
    const PrintableRun rest = printable_run(bytes.substr(i));
    return {i + rest.size, tabs != 0 || rest.tabs};
}

constexpr PrintableFinder kernels[] = {printable_run_sse2};

}  // namespace

std::span<const PrintableFinder> printable_run_kernels() noexcept { return kernels; }
#else
std::span<const PrintableFinder> printable_run_kernels() noexcept { return {}; }
#endif

}  // namespace wug::wugmake
