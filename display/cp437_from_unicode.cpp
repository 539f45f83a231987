/*
 * Turns Unicode into CP437 by binary search in a sorted copy of the upper half of cp437_unicode;
 * the UTF-8 conversion decodes one character at a time and puts each through that lookup.
 */
#include "display/cp437_from_unicode.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "display/cp437.h"
#include "unicode/utf8.h"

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

std::optional<unsigned char> cp437_from_unicode(char32_t code_point) noexcept {
    if (code_point < 0x80) return static_cast<unsigned char>(code_point);
    // Built by the first call that gets past ASCII, then kept for later ones.
    static const std::array<Entry, 128> upper_half = make_upper_half();
    const auto* found = std::lower_bound(upper_half.begin(), upper_half.end(), code_point,
                                         [](const Entry& e, char32_t c) { return e.code_point < c; });
    // The search stops at the first entry not below the code point, so one the page lacks lands on
    // a larger neighbour or the end; both must be ruled out.
    if (found == upper_half.end() || found->code_point != code_point) return std::nullopt;
    return found->byte;
}

std::string cp437_from_utf8(std::string_view utf8) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const std::optional<unicode::Decoded> c = unicode::decode(utf8.substr(i));
        const std::optional<unsigned char> byte = c ? cp437_from_unicode(c->code_point) : std::nullopt;
        out += byte ? static_cast<char>(*byte) : '?';
        // A failed decode still moves on one byte, or the loop would never end: a lone 0xFF gives
        // one ? and reading resumes after it.
        i += c ? c->length : 1;
    }
    return out;
}

}  // namespace wug::display
