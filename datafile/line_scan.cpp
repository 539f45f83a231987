#include "datafile/line_scan.h"

#if WUG_LINE_SCAN_KERNELS
#include "datafile/line_scan_impl.h"

// The C library's header is C: GCC takes its _Bool in C++, clang does not.
#if defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define WUG_CPU_FROM_LOADER 1
#endif
#endif

namespace wug {

const char* find_stop(const char* from, const char* to) noexcept {
    while (from < to && *from != '\n' && *from != '\r' && *from != '\x1A' && *from != '\0') ++from;
    return from;
}

PrintableRun printable_run(std::string_view bytes) noexcept {
    bool tabs = false;
    std::size_t i = 0;
    for (; i < bytes.size(); ++i) {
        if (bytes[i] == '\t') {
            tabs = true;
        } else if (bytes[i] < ' ' || bytes[i] >= '\x7F') {
            break;
        }
    }
    return {i, tabs};
}

#if WUG_LINE_SCAN_KERNELS
LineScan scan_lines_avx2(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                         bool every_chunk) noexcept;

namespace {

// Sixteen bytes at a time: a chunk is too short for a call of memchr for
// each of the four to pay, and too short for wider vectors to.
const char* find_stop_sse2(const char* from, const char* to) noexcept {
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i ctrl_z = _mm_set1_epi8('\x1A');
    for (; to - from >= 16; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, ctrl_z), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (bits != 0) return from + std::countr_zero(bits);
    }
    return find_stop(from, to);
}

// Making a datafile of Debian's fortunes, wugmake takes 1.7 times strfile's
// time with the byte-at-a-time loop alone, 1.6 with a loop written for the
// compiler to widen, and 1.4 with this.
PrintableRun printable_run_sse2(std::string_view bytes) noexcept {
    std::size_t i = 0;
    unsigned tabs = 0;
    const __m128i low = _mm_set1_epi8(0x20);
    const __m128i span = _mm_set1_epi8(0x7E - 0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= bytes.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i));
        const __m128i above = _mm_sub_epi8(v, low);
        const __m128i printable = _mm_cmpeq_epi8(_mm_max_epu8(above, span), span);
        const __m128i tabbed = _mm_cmpeq_epi8(v, tab);
        const auto tab_bits = static_cast<unsigned>(_mm_movemask_epi8(tabbed));
        const auto outside =
            static_cast<unsigned>(~_mm_movemask_epi8(_mm_or_si128(printable, tabbed))) & 0xFFFFU;
        if (outside != 0) {
            const auto n = static_cast<unsigned>(std::countr_zero(outside));
            tabs |= tab_bits & ((1U << n) - 1U);
            return {i + n, tabs != 0};
        }
        tabs |= tab_bits;
    }
    const PrintableRun rest = printable_run(bytes.substr(i));
    return {i + rest.size, tabs != 0 || rest.tabs};
}

}  // namespace

std::span<const LineScanKernel> line_scan_kernels() noexcept {
    static constexpr LineScanKernel kernels[] = {
        {"avx2", scan_lines_avx2, find_stop_sse2, printable_run_sse2},
        {"sse2", scan_lines<Sse2>, find_stop_sse2, printable_run_sse2}};
#if WUG_CPU_FROM_LOADER
    // What the loader found out at start-up: asking the processor again
    // costs every run a round of CPUID, which a virtual machine traps.
    const bool has_avx2 = CPU_FEATURE_ACTIVE(AVX2);
#else
    const bool has_avx2 = __builtin_cpu_supports("avx2");
#endif
    // SSE2 is part of every x86-64 processor.
    return std::span<const LineScanKernel>(kernels).subspan(has_avx2 ? 0 : 1);
}
#else
std::span<const LineScanKernel> line_scan_kernels() noexcept { return {}; }
#endif

}  // namespace wug
