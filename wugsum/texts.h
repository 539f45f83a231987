#pragma once

#include <string_view>

#include "wug/version.h"

// The fixed texts, byte for byte.
namespace wug::wugsum::texts {

inline constexpr std::string_view usage =
    "\n\n--------------------------------------------------------------\n"
    "WUGsum v" WUG_VERSION
    " - WUG counting the easy way\n"
    "--------------------------------------------------------------\n\n"
    "sample usage:\n"
    "~~~~~~~~~~~~~\n"
    "wugsum [input file]\n\n"
    "input file:\n"
    "~~~~~~~~~~~~\n"
    "the name of the file containing the WUGs\n\n";

inline constexpr std::string_view open_failed = "ERROR! Opening WUG file\a";
inline constexpr std::string_view read_failed = "ERROR! Reading WUG file\a";

// The result: the total, then the input file's name as given, between these.
inline constexpr std::string_view total_before = "\n\n\nThere is a total of ";
inline constexpr std::string_view total_between = " WUGs in ";
inline constexpr std::string_view total_after = "\n\n\n";

}  // namespace wug::wugsum::texts
