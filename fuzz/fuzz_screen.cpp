// wugview and wugcheck keep one screen: on random text, the rows wugcheck
// counts are the rows wugview --plain shows of the display file vornwug
// would make of it.

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "tests/screen_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::optional<wug::test::RowsSeen> seen = wug::test::rows_of(raw);
    if (seen && seen->wugcheck != seen->wugview) {
        (void)std::fprintf(stderr, "wugcheck counts %llu rows, wugview shows %llu:\n%s",
                           static_cast<unsigned long long>(seen->wugcheck),
                           static_cast<unsigned long long>(seen->wugview), seen->shown.c_str());
        std::abort();
    }
    return 0;
}
