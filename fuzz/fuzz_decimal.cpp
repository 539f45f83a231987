// The decimal conversion against the plain computation.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "datafile/decimal.h"

namespace {

// Skips spaces and tabs, takes at most one sign, stops at the first character that is no digit and
// keeps the low 16 bits as a signed number: 40000 gives -25536. Text without digits gives 0.
std::int16_t plain(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::uint64_t value = 0;  // modulo 2^32, one digit at a time
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = (value * 10 + static_cast<std::uint64_t>(text[i] - '0')) % 4294967296u;
    // The second remainder turns 4294967296, the result for "-0", back into 0.
    if (negative) value = (4294967296u - value) % 4294967296u;
    const std::uint64_t low = value % 65536;
    return static_cast<std::int16_t>(low >= 32768 ? static_cast<std::int64_t>(low) - 65536
                                                  : static_cast<std::int64_t>(low));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Without a zero byte, find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    if (wug::to_int16(text) != plain(text)) {
        (void)std::fprintf(stderr, "conversion differs\n");
        std::abort();
    }
    wug::DecimalConversion streaming;
    // Feeding stops at the first character refused; the value so far must still match.
    for (const char c : text)
        if (!streaming.feed(c)) break;
    if (streaming.value() != plain(text)) {
        (void)std::fprintf(stderr, "streaming conversion differs\n");
        std::abort();
    }
    return 0;
}
