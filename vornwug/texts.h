#pragma once

#include <string_view>

#include "wug/version.h"

// The fixed texts, byte for byte; the display file's frame is in
// display/frame.h.
namespace wug::vornwug::texts {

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

inline constexpr std::string_view open_datafile_failed = "ERROR! Opening wug.dat\a";
inline constexpr std::string_view read_datafile_failed = "ERROR! Reading wug.dat\a";
inline constexpr std::string_view no_entries = "ERROR! No WUGs in wug.dat\a";
inline constexpr std::string_view open_output_failed = "ERROR! Opening Output file\a";
inline constexpr std::string_view write_output_failed = "ERROR! Writing Output file\a";
inline constexpr std::string_view open_header_failed = "ERROR! Opening header.wug\a";
inline constexpr std::string_view read_header_failed = "ERROR! Reading header.wug\a";
inline constexpr std::string_view open_footer_failed = "ERROR! Opening footer.wug\a";
inline constexpr std::string_view read_footer_failed = "ERROR! Reading footer.wug\a";

}  // namespace wug::vornwug::texts
