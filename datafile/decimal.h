#pragma once

#include <cstdint>
#include <string_view>

namespace wug {

// The one way text becomes a number: blanks, an optional sign, then digits,
// accumulated in 32-bit arithmetic that wraps, keeping the low 16 bits as a
// signed value. Fed a character at a time so a word of any length converts
// without being stored.
class DecimalConversion {
  public:
    // Returns false once the conversion has seen its last relevant character;
    // further characters are ignored.
    bool feed(char c) noexcept;
    [[nodiscard]] std::int16_t value() const noexcept;

  private:
    enum class State { leading, signed_, digits, done };
    State state_ = State::leading;
    bool negative_ = false;
    std::uint32_t accumulator_ = 0;
};

// Converts text up to its first zero byte, as a C string would be read.
[[nodiscard]] std::int16_t to_int16(std::string_view text) noexcept;

}  // namespace wug
