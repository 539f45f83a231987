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

#if WUG_LINE_SCAN_KERNELS
LineScan scan_lines_avx2(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                         bool every_chunk) noexcept;

std::span<const LineScanKernel> line_scan_kernels() noexcept {
    static constexpr LineScanKernel kernels[] = {{"avx2", scan_lines_avx2}, {"sse2", scan_lines<Sse2>}};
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
