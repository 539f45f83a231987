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

// --version, the only argument.
inline constexpr std::string_view version = "vornwug " WUG_VERSION "\n";

// The messages on the console name a file by a fixed word and end in a bell
// with no line end: a BBS event's scripts know them so.
inline constexpr std::string_view open_datafile_failed = "ERROR! Opening wug.dat\a";
inline constexpr std::string_view read_datafile_failed = "ERROR! Reading wug.dat\a";
inline constexpr std::string_view no_entries = "ERROR! No WUGs in wug.dat\a";
inline constexpr std::string_view open_output_failed = "ERROR! Opening Output file\a";
inline constexpr std::string_view write_output_failed = "ERROR! Writing Output file\a";
inline constexpr std::string_view open_header_failed = "ERROR! Opening header.wug\a";
inline constexpr std::string_view read_header_failed = "ERROR! Reading header.wug\a";
inline constexpr std::string_view open_footer_failed = "ERROR! Opening footer.wug\a";
inline constexpr std::string_view read_footer_failed = "ERROR! Reading footer.wug\a";

// Standard error says more, in one line before each of them: PROGRAM, the
// doing, the name as opened, where a relative name was looked for, and why.
inline constexpr std::string_view program = "vornwug";
inline constexpr std::string_view cannot_open = "cannot open ";
inline constexpr std::string_view cannot_read = "cannot read ";
inline constexpr std::string_view cannot_draw = "cannot draw a WUG from ";
inline constexpr std::string_view cannot_create = "cannot create ";
inline constexpr std::string_view cannot_write = "cannot write ";
// And after a run that renewed a display file whose other names still show
// the old one.
inline constexpr std::string_view replaced = "replaced ";
inline constexpr std::string_view count_is_zero = "its count line comes to 0";
// After the usage screen, for a type other than 1 or 2; the type follows,
// quoted.
inline constexpr std::string_view type_must_be = "the datafile type must be 1 or 2, not ";

}  // namespace wug::vornwug::texts
