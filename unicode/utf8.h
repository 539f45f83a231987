#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wug::unicode {

// A code point UTF-8 may spell: not a surrogate, not past U+10FFFF.
[[nodiscard]] constexpr bool is_scalar_value(char32_t c) noexcept {
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

// The bytes of the sequence a byte begins: 1 for ASCII, 2 to 4 for a lead
// byte, 0 for a byte no sequence begins with (a continuation byte; C0 and
// C1, which begin only overlong forms; F5-FF, which begin only code points
// past U+10FFFF).
[[nodiscard]] constexpr std::size_t sequence_length(unsigned char lead) noexcept {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

[[nodiscard]] constexpr bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0U) == 0x80U; }

struct Decoded {
    char32_t code_point = 0;
    std::size_t length = 0;  // its bytes, 1 to 4
    bool operator==(const Decoded&) const = default;
};

// The character whose bytes begin `text`, or nullopt where its first byte
// begins none: a continuation byte, a lead byte whose continuation bytes
// are missing or cut short, an overlong form, a surrogate, or a code point
// past U+10FFFF. What to make of such a byte is the caller's.
[[nodiscard]] constexpr std::optional<Decoded> decode(std::string_view text) noexcept {
    if (text.empty()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = sequence_length(lead);
    if (length == 0 || text.size() < length) return std::nullopt;
    constexpr std::array<std::uint32_t, 5> lead_bits{0, 0x7F, 0x1F, 0x0F, 0x07};
    constexpr std::array<std::uint32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
    std::uint32_t c = lead & lead_bits[length];
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[i]);
        if (!is_continuation(next)) return std::nullopt;
        c = (c << 6U) | (next & 0x3FU);
    }
    if (c < smallest[length] || !is_scalar_value(static_cast<char32_t>(c))) return std::nullopt;
    return Decoded{static_cast<char32_t>(c), length};
}

// The UTF-8 form of a code point, in one to four bytes.
struct Encoded {
    std::array<char, 4> bytes{};
    std::uint8_t size = 0;
    [[nodiscard]] constexpr std::string_view view() const noexcept { return {bytes.data(), size}; }
};

// One that is not a scalar value is encoded as U+FFFD.
[[nodiscard]] constexpr Encoded encode(char32_t code_point) noexcept {
    Encoded e;
    const auto put = [&e](std::uint32_t byte) { e.bytes[e.size++] = static_cast<char>(byte); };
    const std::uint32_t c = is_scalar_value(code_point) ? code_point : 0xFFFD;
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return e;
}

inline void append_utf8(std::string& out, char32_t code_point) { out.append(encode(code_point).view()); }

}  // namespace wug::unicode
