/*
 * Turns Unicode back into code page 437 bytes, for one code point or a whole UTF-8 string. ASCII
 * passes straight through; other code points are found by binary search in a sorted table built on
 * first use. The string form decodes and checks each sequence, then asks that same lookup, and
 * writes a question mark where either step fails.
 */
#include "display/cp437_from_unicode.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "display/cp437.h"

namespace wug::display {
namespace {

struct Entry {
    char32_t code_point;
    unsigned char byte;
};

// The upper half sorted by code point, made once from the table itself so
// the two directions cannot disagree.
std::array<Entry, 128> make_upper_half() {
    std::array<Entry, 128> entries{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto byte = static_cast<unsigned char>(128 + i);
        entries[i] = {cp437_unicode[byte], byte};
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.code_point < b.code_point; });
    return entries;
}

}  // namespace

// Glyphs the PC draws for control bytes are not found: U+263A gives nullopt, although
// screen_glyph(0x01) returns it.
std::optional<unsigned char> cp437_from_unicode(char32_t code_point) noexcept {
    if (code_point < 0x80) return static_cast<unsigned char>(code_point);
    static const std::array<Entry, 128> upper_half = make_upper_half();
    const auto* found = std::lower_bound(upper_half.begin(), upper_half.end(), code_point,
                                         [](const Entry& e, char32_t c) { return e.code_point < c; });
    // lower_bound stops at the first entry not below the target, which may be a different code
    // point.
    if (found == upper_half.end() || found->code_point != code_point) return std::nullopt;
    return found->byte;
}

std::string cp437_from_utf8(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Lead bytes 80-C1 and F5-FF match no branch and leave length 0, which fails below. least
        // rejects overlong forms: E0 80 80 decodes to 0, under 0x800.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1FU;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0FU;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07U;
            least = 0x10000;
        }
        bool ok = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            ok = (next & 0xC0U) == 0x80U;
            c = (c << 6U) | (next & 0x3FU);
        }
        ok = ok && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        const std::optional<unsigned char> byte = ok ? cp437_from_unicode(c) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
        // A bad sequence skips only its first byte, so E2 41 gives ?A and the letter survives.
        i += ok ? length : 1;
    }
    return out;
}

}  // namespace wug::display
