#include "datafile/line_scan_impl.h"

// The C library's header is C: GCC takes its _Bool in C++, clang does not.
#if WUG_X86_KERNELS && defined(__GLIBC__) && !defined(__clang__) && __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#define WUG_CPU_FROM_LOADER 1
#endif

namespace wug {

#if WUG_X86_KERNELS
LineScan scan_lines_avx2(const char* block, std::size_t start, std::size_t end, std::uint64_t wanted,
                         bool every_chunk) noexcept;
#endif

LineScanner line_scanner(ScanKernel which) noexcept {
#if WUG_X86_KERNELS
#if WUG_CPU_FROM_LOADER
    // What the loader found out at start-up: asking the processor again
    // costs every run a round of CPUID, which a virtual machine traps.
    const bool has_avx2 = CPU_FEATURE_ACTIVE(AVX2);
#else
    const bool has_avx2 = __builtin_cpu_supports("avx2");
#endif
    switch (which) {
        case ScanKernel::automatic:
            return has_avx2 ? scan_lines_avx2 : scan_lines<Sse2>;
        case ScanKernel::avx2:
            return has_avx2 ? scan_lines_avx2 : nullptr;
        case ScanKernel::sse2:
            return scan_lines<Sse2>;
        case ScanKernel::portable:
            return scan_lines<Portable>;
    }
    return nullptr;
#else
    return which == ScanKernel::automatic || which == ScanKernel::portable ? scan_lines<Portable> : nullptr;
#endif
}

}  // namespace wug
