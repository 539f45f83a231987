#include "wugmake/stand_ins.h"

#include <algorithm>
#include <array>

namespace wug::wugmake {

namespace {

// Characters CP437 lacks that have a stand-in in ASCII, or that show
// nothing and are left out. Everything else it lacks becomes ?.
struct StandIn {
    char32_t first;
    char32_t last;
    std::string_view text;
};

// In order, so that a lookup can halve its way to the entry. CP437 has the
// no-break space as 0xFF, but only the ASCII space is blank to the wrapping
// and the trimming of trailing spaces, and 0xFF shows as a letter wherever
// the caller's terminal is not CP437; every other entry is a character
// CP437 lacks.
constexpr auto stand_ins = std::to_array<StandIn>({
    {0x00A0, 0x00A0, " "},    // no-break space
    {0x00A6, 0x00A6, "|"},    // broken bar
    {0x00A8, 0x00A8, "\""},   // diaeresis
    {0x00A9, 0x00A9, "(c)"},  // copyright sign
    {0x00AD, 0x00AD, ""},     // soft hyphen: shown only where a word breaks, and none breaks here
    {0x00AE, 0x00AE, "(R)"},  // registered sign
    {0x00AF, 0x00AF, "-"},    // macron
    {0x00B3, 0x00B3, "3"},    // superscript three (CP437 has only the two)
    {0x00B4, 0x00B4, "'"},    // acute accent
    {0x00B8, 0x00B8, ","},    // cedilla
    {0x00B9, 0x00B9, "1"},    // superscript one
    {0x00BE, 0x00BE, "3/4"},  // three quarters (CP437 has only a half and a quarter)
    {0x00C0, 0x00C3, "A"},    // A with grave, acute, circumflex, tilde
    {0x00C8, 0x00C8, "E"},    // E with grave
    {0x00CA, 0x00CB, "E"},    // E with circumflex, diaeresis
    {0x00CC, 0x00CF, "I"},    // I with grave, acute, circumflex, diaeresis
    {0x00D0, 0x00D0, "D"},    // eth
    {0x00D2, 0x00D5, "O"},    // O with grave, acute, circumflex, tilde
    {0x00D7, 0x00D7, "x"},    // multiplication sign
    {0x00D8, 0x00D8, "O"},    // O with stroke
    {0x00D9, 0x00DB, "U"},    // U with grave, acute, circumflex
    {0x00DD, 0x00DD, "Y"},    // Y with acute
    {0x00DE, 0x00DE, "Th"},   // thorn
    {0x00E3, 0x00E3, "a"},    // a with tilde
    {0x00F0, 0x00F0, "d"},    // eth
    {0x00F5, 0x00F5, "o"},    // o with tilde
    {0x00F8, 0x00F8, "o"},    // o with stroke
    {0x00FD, 0x00FD, "y"},    // y with acute
    {0x00FE, 0x00FE, "th"},   // thorn
    {0x0132, 0x0132, "IJ"},   // ligature IJ
    {0x0133, 0x0133, "ij"},   // ligature ij
    {0x0149, 0x0149, "'n"},   // n preceded by apostrophe
    {0x0152, 0x0152, "OE"},   // ligature OE
    {0x0153, 0x0153, "oe"},   // ligature oe
    {0x01E2, 0x01E2, "AE"},   // AE with macron
    {0x01E3, 0x01E3, "ae"},   // ae with macron
    {0x01FC, 0x01FC, "AE"},   // AE with acute
    {0x01FD, 0x01FD, "ae"},   // ae with acute
    {0x1E9E, 0x1E9E, "SS"},   // capital sharp s
    {0x2002, 0x200A, " "},    // en space, em space and the other fixed-width spaces
    {0x200B, 0x200D, ""},     // zero-width space and joiners: nothing to show
    {0x2010, 0x2013, "-"},    // hyphens, figure dash, en dash
    {0x2014, 0x2015, "--"},   // em dash, horizontal bar
    {0x2018, 0x201B, "'"},    // single quotes
    {0x201C, 0x201F, "\""},   // double quotes
    {0x2026, 0x2026, "..."},  // ellipsis
    {0x202F, 0x202F, " "},    // narrow no-break space
    {0x2032, 0x2032, "'"},    // prime
    {0x2033, 0x2033, "\""},   // double prime
    {0x2039, 0x2039, "<"},    // single angle quotes, left
    {0x203A, 0x203A, ">"},    // and right
    {0x2060, 0x2060, ""},     // word joiner
    {0x2212, 0x2212, "-"},    // minus sign
    {0xFEFF, 0xFEFF, ""},     // a byte order mark inside the text
});

// Latin letters with marks (accents, cedillas, strokes, hooks) that CP437
// lacks, each written as the plain letter: the letter at position i of
// `letters` stands for the code point first + i. In order too, and apart
// from the stand-ins above, which are looked up first.
struct LetterRun {
    char32_t first;
    std::string_view letters;
};

constexpr auto letter_runs = std::to_array<LetterRun>({
    // Latin Extended-A, from A with macron to dotless i.
    {0x0100, "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi"},
    // J with circumflex to n with caron, kra as k.
    {0x0134, "JjKkkLlLlLlLlLlNnNnNn"},
    // Eng to o with double acute.
    {0x014A, "NnOoOoOo"},
    // R with acute to long s.
    {0x0154, "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"},
    // Latin Extended-B: the horned O and U of Vietnamese, the carons of
    // Pinyin, and the letters of Romanian with a comma below.
    {0x01A0, "Oo"},
    {0x01AF, "Uu"},
    {0x01CD, "AaIiOoUuUuUuUuUu"},
    {0x01DE, "AaAa"},
    {0x01E4, "GgGgKkOoOo"},
    {0x01F0, "j"},
    {0x01F4, "Gg"},
    {0x01F8, "NnAa"},
    {0x01FE, "Oo"},
    {0x0200, "AaAaEeEeIiIiOoOoRrRrUuUuSsTt"},
    // Latin Extended Additional: A with ring below to z with line below,
    // then Vietnamese.
    {0x1E00,
     "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMmMmMmNnNnNnNnOoOoOoOo"
     "PpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVvWwWwWwWwWwXxXxYyZzZzZz"},
    {0x1E96, "htwyas"},
    {0x1EA0, "AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEeEeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy"},
});

constexpr char32_t last_of(const StandIn& s) { return s.last; }
constexpr char32_t last_of(const LetterRun& r) {
    return r.first + static_cast<char32_t>(r.letters.size()) - 1;
}

// The entry whose first code point is the last one not above c, if c is in it.
template <class Table>
constexpr const typename Table::value_type* entry_for(const Table& table, char32_t c) {
    const auto after =
        std::upper_bound(table.begin(), table.end(), c,
                         [](char32_t code_point, const auto& e) { return code_point < e.first; });
    if (after == table.begin()) return nullptr;
    const auto* entry = &*(after - 1);
    return c <= last_of(*entry) ? entry : nullptr;
}

template <class Table>
constexpr bool in_order(const Table& table) {
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].first <= last_of(table[i - 1])) return false;
    }
    return true;
}

constexpr bool apart() {
    for (const StandIn& s : stand_ins) {
        for (char32_t c = s.first; c <= s.last; ++c) {
            if (entry_for(letter_runs, c) != nullptr) return false;
        }
    }
    return true;
}

static_assert(in_order(stand_ins) && in_order(letter_runs) && apart());

}  // namespace

std::optional<std::string_view> stand_in(char32_t code_point) {
    if (const StandIn* s = entry_for(stand_ins, code_point)) return s->text;
    if (const LetterRun* r = entry_for(letter_runs, code_point))
        return r->letters.substr(code_point - r->first, 1);
    return std::nullopt;
}

}  // namespace wug::wugmake
