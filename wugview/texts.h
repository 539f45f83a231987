#pragma once

#include <string_view>

namespace wug::wugview::texts {

inline constexpr std::string_view description =
    "Shows Synchronet display files (Ctrl-A codes, CP437) as BBS callers see them: in colour on this "
    "terminal, as plain text, or as a web page.";
inline constexpr std::string_view standard_input_name = "standard input";
// The heading of each WUG under --entries: NAME, then these around the
// numbers.
inline constexpr std::string_view heading_wug = ": WUG ";
inline constexpr std::string_view heading_of = " of ";
inline constexpr std::string_view no_wugs = ": no WUGs";

}  // namespace wug::wugview::texts
