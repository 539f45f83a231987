#pragma once

#include <optional>

namespace wug::display {

// The CP437 byte that shows a code point, the reverse of cp437_unicode:
// ASCII as itself, and each glyph of the upper half as its byte. nullopt
// for a code point that code page 437 lacks.
[[nodiscard]] std::optional<unsigned char> cp437_from_unicode(char32_t code_point) noexcept;

}  // namespace wug::display
