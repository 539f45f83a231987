#pragma once

#include <cstdint>

namespace wug::vornwug {

// The generator the draw has always used, so a given clock second picks the
// same entry it always did.
class Generator {
  public:
    // Only the low 16 bits of the clock seed it.
    explicit Generator(std::int64_t clock) noexcept
        : state_(static_cast<std::uint32_t>(static_cast<std::uint64_t>(clock) & 0xFFFFu)) {}

    // A value from 0 to 32767.
    std::int32_t draw() noexcept {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<std::int32_t>((state_ >> 16) & 0x7FFFu);
    }

  private:
    std::uint32_t state_;
};

// 1-based; a negative count draws from 1..|count|. The result is held wider
// than 16 bits because a count of -32768 can give 32768. Count must not be 0.
[[nodiscard]] std::int32_t entry_number(std::int32_t draw, std::int16_t count) noexcept;

}  // namespace wug::vornwug
