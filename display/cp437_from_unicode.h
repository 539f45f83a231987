#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wug::display {

// The CP437 byte that shows a code point, the reverse of cp437_unicode:
// ASCII as itself, and each glyph of the upper half as its byte. nullopt
// for a code point that code page 437 lacks.
[[nodiscard]] std::optional<unsigned char> cp437_from_unicode(char32_t code_point) noexcept;

// UTF-8 text, as typed on a command line, in CP437: each character as its
// byte, ? for one the code page lacks and for each byte that begins no
// well-formed character.
[[nodiscard]] std::string cp437_from_utf8(std::string_view utf8);

}  // namespace wug::display
