#pragma once

#include <cstdint>
#include <optional>

namespace wug::wugmake {

// How a UTF-8 sequence begins: the lead byte's bits of the code point, the
// continuation bytes to come, and the smallest code point that many may
// spell (a smaller one is an overlong form).
struct Utf8Lead {
    std::uint32_t bits;
    int continuation;
    std::uint32_t smallest;
};

inline std::optional<Utf8Lead> utf8_lead(unsigned char byte) noexcept {
    if (byte >= 0xC2 && byte <= 0xDF) return Utf8Lead{byte & 0x1Fu, 1, 0x80};
    if (byte >= 0xE0 && byte <= 0xEF) return Utf8Lead{byte & 0x0Fu, 2, 0x800};
    if (byte >= 0xF0 && byte <= 0xF4) return Utf8Lead{byte & 0x07u, 3, 0x10000};
    return std::nullopt;
}

inline bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0u) == 0x80u; }

// A whole sequence spells a character: not overlong, not a surrogate, not
// past the last code point.
inline bool is_character(std::uint32_t c, std::uint32_t smallest) noexcept {
    return c >= smallest && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF;
}

}  // namespace wug::wugmake
