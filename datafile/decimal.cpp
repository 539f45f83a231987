/*
 * Converts text to a 16-bit number with a state machine that only moves forward; value() may be
 * read at any point and is 0 while no digit has come.
 */
#include "datafile/decimal.h"

namespace wug {

namespace {
constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }
}  // namespace

bool DecimalConversion::feed(char c) noexcept {
    switch (state_) {
        case State::leading:
            // Only space and tab are skipped: a leading newline ends the number.
            if (c == ' ' || c == '\t') return true;
            if (c == '+' || c == '-') {
                negative_ = c == '-';
                state_ = State::signed_;
                return true;
            }
            break;
        case State::signed_:
            break;
        case State::digits:
            break;
        case State::done:
            return false;
    }
    // After a sign only a digit is accepted, so a blank or second sign ends the number: "- 5"
    // gives 0.
    if (is_digit(c)) {
        accumulator_ = accumulator_ * 10u + static_cast<std::uint32_t>(c - '0');
        state_ = State::digits;
        return true;
    }
    state_ = State::done;
    return false;
}

std::int16_t DecimalConversion::value() const noexcept {
    // Negating as unsigned wraps instead of overflowing; "40000" comes out as -25536 and "-32769"
    // as 32767.
    const std::uint32_t wide = negative_ ? 0u - accumulator_ : accumulator_;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(wide & 0xFFFFu));
}

std::int16_t to_int16(std::string_view text) noexcept {
    DecimalConversion conversion;
    for (const char c : text) {
        if (c == '\0' || !conversion.feed(c)) break;
    }
    return conversion.value();
}

}  // namespace wug
