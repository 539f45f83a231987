// The decimal conversion against std::from_chars. A number's low 16 bits
// depend on its last 16 digits alone (10^16 is a multiple of 2^16), and the
// 32-bit wrap keeps them, so from_chars given those digits tells what a
// number of any length must convert to.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "datafile/decimal.h"

namespace {

[[noreturn]] void fail(const char* what) {
    (void)std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Blanks, an optional sign, then digits; the rest is not the number's.
std::int16_t expected(std::string_view text) {
    std::size_t i = std::min(text.find_first_not_of(" \t"), text.size());
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string_view digits = text.substr(i);
    digits = digits.substr(0, digits.find_first_not_of("0123456789"));
    if (digits.size() > 16) digits.remove_prefix(digits.size() - 16);
    std::uint64_t value = 0;
    if (!digits.empty() &&
        std::from_chars(digits.data(), digits.data() + digits.size(), value).ec != std::errc{})
        fail("from_chars refused 16 digits");
    std::int64_t low = static_cast<std::int64_t>(value % 65536);
    if (negative) low = (65536 - low) % 65536;
    return static_cast<std::int16_t>(low >= 32768 ? low - 65536 : low);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::int16_t want = expected(bytes.substr(0, bytes.find('\0')));
    if (wug::to_int16(bytes) != want) fail("to_int16 differs, or read past a zero byte");
    // Fed every byte, the conversion stops where the number ends and takes
    // nothing after it.
    wug::DecimalConversion streaming;
    bool stopped = false;
    for (const char c : bytes) {
        const bool more = streaming.feed(c);
        if (stopped && more) fail("the conversion took a character after it stopped");
        stopped = stopped || !more;
    }
    if (streaming.value() != want) fail("the conversion fed past its end differs");
    return 0;
}
