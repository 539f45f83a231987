#pragma once

// The frame vornwug puts around a WUG in the display file, which the tools
// that preview or measure a display need too: the fixed texts before and
// after it, and which header and footer go with which datafile.

#include <optional>
#include <string>
#include <string_view>

#include "wug/version.h"

// The fixed texts, byte for byte. Ctrl-A codes are written as octal \001 so
// that a code letter that is also a hex digit (b) cannot join the escape.
namespace wug::display::frame {

inline constexpr std::string_view banner =
    "\001l\001n\001gVorn\001hWUG\001n\001g! \001h\001yv" WUG_VERSION
    "\001k"
    "                                                           "  // 59 spaces
    "wDu\001n\n\n";

inline constexpr std::string_view entry_colour = "\001h\001b";
inline constexpr std::string_view colour_reset = "\001n";

inline constexpr std::string_view credit = "\001m\001hV\001n\001morn\001hL\001n\001mabs\n\n\001n";

static_assert(banner.size() == 98);
static_assert(credit.size() == 26);

// The files of one wugfile number, used exactly as typed, whatever its
// length: 1 gives wug1.dat, header1.wug and footer1.wug.
struct Names {
    std::string datafile;
    std::string header;
    std::string footer;
};
[[nodiscard]] Names names_for(std::string_view number);

// The wugfile number of a datafile named wugN.dat, in any case, or nothing
// for any other name (a folder before it is no part of it).
[[nodiscard]] std::optional<std::string> number_of(const std::string& datafile);

}  // namespace wug::display::frame
