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

// --version, the only argument.
inline constexpr std::string_view version = "wugsum " WUG_VERSION "\n";

// The messages on the console name the file by a fixed word and end in a
// bell with no line end.
inline constexpr std::string_view open_failed = "ERROR! Opening WUG file\a";
inline constexpr std::string_view read_failed = "ERROR! Reading WUG file\a";

// Standard error says more, in one line before each of them: PROGRAM, the
// doing, the name as given, where a relative name was looked for, and why.
inline constexpr std::string_view program = "wugsum";
inline constexpr std::string_view cannot_open = "cannot open ";
inline constexpr std::string_view cannot_read = "cannot read ";

// The result: the total, then the input file's name as given, between these.
inline constexpr std::string_view total_before = "\n\n\nThere is a total of ";
inline constexpr std::string_view total_between = " WUGs in ";
inline constexpr std::string_view total_after = "\n\n\n";

}  // namespace wug::wugsum::texts
