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

}  // namespace

std::span<const LineScanKernel> line_scan_kernels() noexcept {
    static constexpr LineScanKernel kernels[] = {{"avx2", scan_lines_avx2, find_stop_sse2},
                                                 {"sse2", scan_lines<Sse2>, find_stop_sse2}};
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
