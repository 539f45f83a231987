#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace wug::display {

// The eight colours in the order of their numbers, which is the order of the
// Ctrl-A letters k r g y b m c w and of the ANSI colours 30-37.
enum class Colour : std::uint8_t { black, red, green, brown, blue, magenta, cyan, light_grey };

// What a character cell looks like. The BBS starts every screen in light
// grey on black with nothing else set, which is what a default-made value is.
struct Attributes {
    Colour foreground = Colour::light_grey;
    Colour background = Colour::black;
    bool high = false;  // high intensity: the bright foreground colours
    bool blink = false;
    bool bright_background = false;  // the bright background colours

    // Index into the palette, 0-15: high intensity adds 8.
    [[nodiscard]] constexpr std::uint8_t foreground_index() const noexcept {
        return static_cast<std::uint8_t>(static_cast<unsigned>(foreground) + (high ? 8U : 0U));
    }
    [[nodiscard]] constexpr std::uint8_t background_index() const noexcept {
        return static_cast<std::uint8_t>(static_cast<unsigned>(background) + (bright_background ? 8U : 0U));
    }

    friend constexpr bool operator==(const Attributes&, const Attributes&) = default;
};

// The sixteen colours a caller's screen shows, as CSS writes them: the
// normal eight, then their high-intensity forms (high-intensity black is
// dark grey, brown is yellow).
inline constexpr std::array<std::string_view, 16> palette_hex{
    "#000000", "#AA0000", "#00AA00", "#AA5500", "#0000AA", "#AA00AA", "#00AAAA", "#AAAAAA",
    "#555555", "#FF5555", "#55FF55", "#FFFF55", "#5555FF", "#FF55FF", "#55FFFF", "#FFFFFF",
};

}  // namespace wug::display
