#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wug::wugview::texts {

inline constexpr std::string_view description =
    "Shows Synchronet display files (Ctrl-A codes, CP437) as BBS callers see them: in colour on this "
    "terminal, as plain text, or as a web page.";
inline constexpr std::string_view plain_help = "Show text only, with no colours and no escape sequences.";
inline constexpr std::string_view html_help =
    "Write one standalone web page, with a <pre> for each file; not with --plain.";
inline constexpr std::string_view ans_help =
    "Write the final screen as ANSI art in CP437, for art viewers and BBS software that show .ans files; "
    "not with --plain or --html.";
inline constexpr std::string_view no_clear_help =
    "Do not clear the screen for Ctrl-A l: mark the place with a line of 80 dashes instead.";
inline constexpr std::string_view text_dir_help =
    "Where the files that Ctrl-A \" and @INCLUDE@, @TYPE@ and @MENU@ show in place are found (the BBS's "
    "text folder, %z; a name without %z is the control folder's, ctrl beside it); without it, beside the "
    "file shown. A file not found is told of as the BBS tells its sysop.";
inline constexpr std::string_view ice_help =
    "Show the screen of a caller whose terminal has bright backgrounds (iCE colour), to whom the BBS sends "
    "them in place of blink; without it, a caller's without, who sees blink and no bright backgrounds.";
inline constexpr std::string_view samples_help =
    "A file of NAME=VALUE lines in UTF-8, each as --sample takes it (blank lines and lines that start with "
    "# are passed over); --sample values given as well take precedence.";
inline constexpr std::string_view sample_help =
    "What the @-code NAME shows, as in --sample BBS=\"My Board\" or --sample USER=Sysop (an alias's "
    "code name: USER for @ALIAS@ too); may be given again for other codes. Without it each value shows a "
    "stand-in as wide as the BBS would print.";
inline constexpr std::string_view entries_help =
    "Read each FILE as a datafile of this TYPE, 1 single-line or 2 multi-line, and show every WUG in "
    "turn as vornwug shows it.";
inline constexpr std::string_view wug_help =
    "With --entries, show WUG N of each datafile (named wugN.dat) as vornwug writes it into a display file: "
    "the banner, the header beside it, the WUG, the footer and the credit line.";
inline constexpr std::string_view files_help =
    "The display files to show, one after another; with none, or -, standard input is read.";
inline constexpr std::string_view examples =
    "Examples: wugview news.msg; wugview -n *.msg | less -R; wugview -e 2 wug1.dat;\n"
    "          wugview -e 2 --wug 3 wug1.dat (WUG 3's display)";

inline constexpr std::string_view standard_input_name = "standard input";
// What the BBS shows in place of a file it cannot find, before the path it
// tried.
inline constexpr std::string_view file_not_found = "\nFile not found.\n";
// And for a menu: around the path it tried last.
inline constexpr std::string_view menu_missing_before = "\x01r\x01h\n!ERROR checking ";
inline constexpr std::string_view menu_missing_after = "\n\nThe sysop has been notified.\n";
// What the files shown in place may add to one file shown, in all, and
// what is shown where that is reached, on lines of its own as the BBS's own
// messages are.
inline constexpr std::uint64_t in_place_limit = std::uint64_t{64} << 20U;
inline constexpr std::string_view in_place_limit_reached_before = "\n[wugview: files shown in place pass ";
inline constexpr std::string_view in_place_limit_reached_after = "; the rest is not shown]\n";
// The heading of each WUG under --entries: NAME, then these around the
// numbers.
inline constexpr std::string_view heading_wug = ": WUG ";
inline constexpr std::string_view heading_of = " of ";
inline constexpr std::string_view no_wugs = ": no WUGs";
// --wug: why a datafile has no display of that WUG.
inline constexpr std::string_view wug_needs_a_number =
    "--wug shows the display of a datafile named wugN.dat, beside its headerN.wug and footerN.wug, as "
    "vornwug "
    "reads them";
inline std::string never_drawn(std::uint64_t wug, std::int64_t count) {
    return "WUG " + std::to_string(wug) + " is never drawn: the count line " +
           (count == 0 ? std::string("comes to 0") : "says " + std::to_string(count));
}

// Notes on standard error, after "wugview: NAME: ", for a file that was
// shown the one way and looks made for the other.
inline constexpr std::string_view looks_like_datafile =
    "looks like a datafile; wugview -e 2 shows its WUGs (-e 1 for a single-line one)";
inline constexpr std::string_view looks_like_display_file =
    "looks like a display file, not a datafile; wugview without -e shows it";
// For a file that would be shown in place, and is not.
inline constexpr std::string_view not_regular = "not shown in place: not a regular file";
inline constexpr std::string_view in_place_is_output =
    "not shown in place: it is standard output, which wugview is writing";
inline constexpr std::string_view in_place_limit_note =
    "not shown in full: the files shown in place come to more than ";
inline constexpr std::string_view in_place_limit_note_after = "; later ones are not shown either";
// Why a file to show is refused (as cat refuses an input file that is its
// output): it would be read as it is written, without end.
inline constexpr std::string_view is_output = "is standard output itself; not shown";

}  // namespace wug::wugview::texts
