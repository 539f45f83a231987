#include "vornwug/selection.h"

namespace wug::vornwug {

std::int32_t entry_number(std::int32_t draw, std::int16_t count) noexcept {
    // Truncating division: the remainder takes the sign of the draw, which is
    // never negative, so only the size of the count matters.
    return draw % static_cast<std::int32_t>(count) + 1;
}

}  // namespace wug::vornwug
