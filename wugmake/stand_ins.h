#pragma once

#include <optional>
#include <string_view>

namespace wug::wugmake {

// What a character CP437 lacks is written as: ASCII that stands in for it
// (a Latin letter with a mark as the plain letter, a dash or quote as its
// ASCII kin), or nothing for one that shows nothing. None for every other
// character, which CP437 has or which becomes ?.
[[nodiscard]] std::optional<std::string_view> stand_in(char32_t code_point);

}  // namespace wug::wugmake
