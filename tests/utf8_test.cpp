#include "unicode/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace wug::unicode {

// How a failed comparison shows a character.
void PrintTo(const Decoded& d, std::ostream* out) {
    *out << "U+" << std::hex << static_cast<unsigned long>(d.code_point) << " in " << std::dec << d.length
         << " bytes";
}

namespace {

std::string shown(std::string_view bytes) {
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += "\\x";
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

// The bytes after a character are never read into it, so every case is
// followed by a byte of its own.
TEST(Utf8, DecodesTheCharacterAtTheStart) {
    struct Case {
        std::string_view bytes;
        std::optional<Decoded> decoded;
    };
    const Case cases[] = {
        // Well-formed, at the ends of each length's range.
        {std::string_view("\x00z", 2), Decoded{0, 1}},
        {"Az", Decoded{U'A', 1}},
        {"\x7fz", Decoded{0x7F, 1}},
        {"\xc2\x80z", Decoded{0x80, 2}},
        {"\xc3\xa9z", Decoded{0xE9, 2}},
        {"\xdf\xbfz", Decoded{0x7FF, 2}},
        {"\xe0\xa0\x80z", Decoded{0x800, 3}},
        {"\xe2\x82\xacz", Decoded{0x20AC, 3}},
        {"\xed\x9f\xbfz", Decoded{0xD7FF, 3}},
        {"\xee\x80\x80z", Decoded{0xE000, 3}},
        {"\xef\xbf\xbfz", Decoded{0xFFFF, 3}},
        {"\xf0\x90\x80\x80z", Decoded{0x10000, 4}},
        {"\xf0\x9f\x98\x80z", Decoded{0x1F600, 4}},
        {"\xf4\x8f\xbf\xbfz", Decoded{0x10FFFF, 4}},
        // Overlong forms, of each length.
        {"\xc0\x80z", std::nullopt},
        {"\xc1\xbfz", std::nullopt},
        {"\xe0\x80\x80z", std::nullopt},
        {"\xe0\x9f\xbfz", std::nullopt},
        {"\xf0\x80\x80\x80z", std::nullopt},
        {"\xf0\x8f\xbf\xbfz", std::nullopt},
        // Surrogates.
        {"\xed\xa0\x80z", std::nullopt},
        {"\xed\xbf\xbfz", std::nullopt},
        // Past U+10FFFF.
        {"\xf4\x90\x80\x80z", std::nullopt},
        {"\xf5\x80\x80\x80z", std::nullopt},
        {"\xf7\xbf\xbf\xbfz", std::nullopt},
        {"\xf8\x88\x80\x80\x80z", std::nullopt},
        {"\xffz", std::nullopt},
        // Cut short, by a byte that is no continuation or by the end.
        {"\xc3z", std::nullopt},
        {"\xe2\x82z", std::nullopt},
        {"\xf0\x9f\x98z", std::nullopt},
        {"\xe2\x82", std::nullopt},
        {"\xf0\x9f\x98", std::nullopt},
        {"\xc3", std::nullopt},
        {"", std::nullopt},
        // A continuation byte alone.
        {"\x80z", std::nullopt},
        {"\xbf\xbfz", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.decoded) << shown(c.bytes);
}

TEST(Utf8, EncodesCodePoints) {
    struct Case {
        char32_t code_point;
        std::string_view bytes;
    };
    const Case cases[] = {
        {U'A', "A"},
        {0x7F, "\x7f"},
        {0x80, "\xc2\x80"},
        {0xE9, "\xc3\xa9"},
        {0x7FF, "\xdf\xbf"},
        {0x800, "\xe0\xa0\x80"},
        {0x2588, "\xe2\x96\x88"},
        {0xFFFD, "\xef\xbf\xbd"},
        {0xFFFF, "\xef\xbf\xbf"},
        {0x10000, "\xf0\x90\x80\x80"},
        {0x1F600, "\xf0\x9f\x98\x80"},
        {0x10FFFF, "\xf4\x8f\xbf\xbf"},
        {0xD800, "\xef\xbf\xbd"},
        {0xDFFF, "\xef\xbf\xbd"},
        {0x110000, "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        std::string out = "<";
        append_utf8(out, c.code_point);
        out += '>';
        std::string expected = "<";
        expected.append(c.bytes);
        expected += '>';
        EXPECT_EQ(out, expected) << "U+" << static_cast<unsigned long>(c.code_point);
    }
}

// Every scalar value comes back from its own bytes, and its length is what
// its lead byte says.
TEST(Utf8, DecodesWhatItEncodes) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (!is_scalar_value(c)) continue;
        const Encoded e = encode(c);
        const std::optional<Decoded> back = decode(e.view());
        ASSERT_EQ(back, (Decoded{c, e.size})) << "U+" << static_cast<unsigned long>(c);
        ASSERT_EQ(sequence_length(static_cast<unsigned char>(e.bytes[0])), e.size);
    }
}

}  // namespace
}  // namespace wug::unicode
