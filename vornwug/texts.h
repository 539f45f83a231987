#pragma once

#include <string_view>

#include "wug/version.h"

// The fixed texts, byte for byte. Ctrl-A codes are written as octal \001 so
// that a code letter that is also a hex digit (b) cannot join the escape.
namespace wug::vornwug_texts {

inline constexpr std::string_view usage =
    "\n\n--------------------------------------------------------------\n"
    "VornWUG v" WUG_VERSION
    " - WUG display program for Synchronet BBS Systems\n"
    "--------------------------------------------------------------\n\n"
    "sample usage:\n"
    "~~~~~~~~~~~~~\n"
    "vornwug [output file] [datafile type] [wugfile number]\n\n"
    "output file:\n"
    "~~~~~~~~~~~~\n"
    "the name of the output file\n\n"
    "datafile type:\n"
    "~~~~~~~~~~~~~~\n"
    "1 for single line WUGs\n"
    "2 for multiline WUGs\n\n"
    "wugfile number:\n"
    "~~~~~~~~~~~~~~~\n"
    "the datafile number being used\n"
    "eg. -  wug1.dat, header1.wug, footer1.wug\n";

inline constexpr std::string_view banner =
    "\001l\001n\001gVorn\001hWUG\001n\001g! \001h\001yv" WUG_VERSION
    "\001k"
    "                                                           "  // 59 spaces
    "wDu\001n\n\n";

inline constexpr std::string_view entry_colour = "\001h\001b";
inline constexpr std::string_view colour_reset = "\001n";

inline constexpr std::string_view credit = "\001m\001hV\001n\001morn\001hL\001n\001mabs\n\n\001n";

inline constexpr std::string_view open_datafile_failed = "ERROR! Opening wug.dat\a";
inline constexpr std::string_view read_datafile_failed = "ERROR! Reading wug.dat\a";
inline constexpr std::string_view no_entries = "ERROR! No WUGs in wug.dat\a";
inline constexpr std::string_view open_output_failed = "ERROR! Opening Output file\a";
inline constexpr std::string_view write_output_failed = "ERROR! Writing Output file\a";
inline constexpr std::string_view open_header_failed = "ERROR! Opening header.wug\a";
inline constexpr std::string_view read_header_failed = "ERROR! Reading header.wug\a";
inline constexpr std::string_view open_footer_failed = "ERROR! Opening footer.wug\a";
inline constexpr std::string_view read_footer_failed = "ERROR! Reading footer.wug\a";

static_assert(banner.size() == 98);
static_assert(credit.size() == 26);

}  // namespace wug::vornwug_texts
