#pragma once

// What wugmake says, in one place: the fixed texts and the messages, each
// built from the facts it reports. A name from outside (an input, the -o
// name) is shown as shown_name() shows it.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/console.h"

namespace wug::wugmake::texts {

// Used by Reporter to start each message, and by parse_options() for the help and the version.
inline constexpr std::string_view program = "wugmake";

// The command line.

inline constexpr std::string_view description =
    "Makes a datafile for vornwug from quote collections: entries separated by lines holding only %, "
    "one entry a line, or paragraphs. The datafile goes to standard output unless -o names a file.";
inline constexpr std::string_view from_help =
    "How the entries are divided: percent (by lines holding only %), lines (one entry a line), paragraphs "
    "(by blank lines) or datafile (a datafile already: a count line, then its WUGs, a single-line datafile's "
    "too). Without it, an input with a line holding only % is read as percent, any other as lines; a "
    "multi-line datafile is known by itself.";
inline constexpr std::string_view type_help =
    "The datafile's layout: 1 for single-line, 2 for multi-line (the default).";
inline constexpr std::string_view width_help =
    "The visible columns a line may take, from 2 to 79 (the default).";
inline constexpr std::string_view encoding_help =
    "What the inputs are written in: utf-8 (the default), converted to CP437, or cp437, taken as it is.";
inline constexpr std::string_view leave_out_tall_help =
    "Leave out each entry that needs more rows than a caller's 24-row screen, shown as vornwug shows a WUG "
    "with the header and footer beside OUTPUT (headerN.wug and footerN.wug beside wugN.dat), with a note "
    "naming it.";
inline constexpr std::string_view output_help =
    "The file to write the datafile to, replaced in one step; without it, or for -, standard output.";
inline constexpr std::string_view inputs_help =
    "The quote collections, read in order; without any, or for -, standard input. A datafile is taken as "
    "one; "
    "fortune index files (*.dat) and other files that are not text are skipped.";
// Every example writes with -o: a datafile named after > is emptied by the
// shell before wugmake could refuse a line. The collections of the first are
// where this platform keeps them, as the build says.
inline constexpr std::string_view examples = "Examples: wugmake -o wug1.dat " WUGMAKE_COLLECTIONS
                                             "; wugmake --type 1 --width 40 -o wug2.dat oneliners.txt";

inline constexpr std::string_view standard_input_name = "standard input";
inline constexpr std::string_view standard_output_name = "standard output";

// Where in an input: NAME:LINE, and NAME:LINE:BYTE for one byte of the line.

inline std::string place(std::string_view name, std::uint64_t line) {
    return shown_name(name) + ":" + std::to_string(line);
}

inline std::string at_byte(std::string_view name, std::uint64_t line, std::uint64_t byte,
                           std::string_view why) {
    // Byte 5 of that line gives quotes.txt:12:5: and then the reason.
    return place(name, line) + ":" + std::to_string(byte) + ": " + std::string(why);
}

// Files.

// ": WHY" for an errno value, nothing when there is none.
inline std::string reason(int error) {
    // strerror() may reuse its buffer on a later call, so its text is copied into the string at
    // once. Zero is tested first because strerror(0) would still return a text, and the message
    // would then name an error that was not there.
    return error != 0 ? std::string(": ") + std::strerror(error) : std::string();
}

// The errno value is a parameter here and in the two functions below, since calls made while the
// message is built could change errno itself.
inline std::string cannot_be_opened(std::string_view name, int error) {
    return shown_name(name) + ": cannot be opened" + reason(error);
}

inline std::string cannot_be_read(std::string_view name, int error) {
    return shown_name(name) + ": cannot be read" + reason(error);
}

inline std::string cannot_be_created(std::string_view name, int error) {
    return shown_name(name) + ": cannot be created" + reason(error);
}

inline std::string cannot_be_written(std::string_view name) {
    return shown_name(name) + ": cannot be written; nothing written";
}

// What was to be put aside for `name` (the datafile for standard output, or
// an input that can be read only once) could not be: `why` is the spool's
// failure(), whose folder is shown as a name is.
inline std::string spool_failed(std::string_view name, std::string_view why, bool output) {
    return shown_name(name) + ": " + shown_name(why) + (output ? "; nothing written" : "");
}

// `warning` is names_left_behind_warning()'s.
inline std::string names_left_behind(std::string_view name, std::string_view warning) {
    return shown_name(name) + ": " + std::string(warning);
}

// Inputs passed over.

inline std::string skipped_index(std::string_view name) {
    return shown_name(name) +
           ": skipped: a fortune index file, not text (leave out *.dat; the quotes are in "
           "the file without .dat)";
}

// The number of bytes is part of the message because content_of() judges an input by its head
// alone: a zero byte farther on does not make it binary.
inline std::string skipped_binary(std::string_view name, std::size_t head) {
    return shown_name(name) + ": skipped: not text (a zero byte in its first " + std::to_string(head) +
           " bytes)";
}

// Of Debian's two files of one collection, `plain` and `plain`.u8 in UTF-8,
// the one in the inputs' encoding is read.
inline std::string twin_left_out(std::string_view plain, std::string_view u8, bool utf8) {
    // Either message begins with the file that is passed over: the plain one when the inputs are
    // read as UTF-8, otherwise the .u8 one.
    if (utf8) {
        return shown_name(plain) + " left out: " + shown_name(u8) +
               " holds the same quotes in UTF-8 and is read instead";
    }
    return shown_name(u8) + " left out: it holds the quotes of " + shown_name(plain) + " in UTF-8; " +
           shown_name(plain) + " is read instead, as --encoding cp437 asks";
}

// A datafile from another machine, read as its own text is written.

inline std::string single_line_datafile(std::string_view name) {
    return shown_name(name) + ": a single-line datafile: its WUGs are the lines after its count line";
}

inline std::string not_a_datafile(std::string_view name) {
    return shown_name(name) + ": not a datafile (--from datafile): its first line is not a count alone";
}

inline std::string cr_line_ends(std::string_view name) {
    return shown_name(name) +
           ": a datafile whose lines end in CR alone (Mac line ends): each CR read as a line end, written as "
           "CR LF";
}

inline std::string utf8_datafile(std::string_view name, bool marked) {
    return shown_name(name) + ": a datafile in UTF-8" + (marked ? " (a byte order mark begins it)" : "") +
           ": converted to CP437, which the BBS shows (give --encoding cp437 to keep its bytes)";
}

// What an input holds that a datafile cannot.

inline constexpr std::string_view zero_byte = "a zero byte, which no datafile line can hold";
inline constexpr std::string_view ctrl_z = "a Ctrl-Z, where a datafile's text would end";
inline constexpr std::string_view ctrl_a_z = "a Ctrl-A Z, where the BBS would end the display";

// The most columns a datafile line may take.
inline constexpr std::uint64_t widest = 79;

// What --width would take a code of `columns`, where one would.
inline std::string wider_width(std::uint64_t columns) {
    return columns <= widest ? "; a --width of " + std::to_string(columns) + " or more takes it"
                             : std::string();
}

inline std::string wide_cursor_move(std::uint64_t columns, std::uint64_t line_columns) {
    return "a Ctrl-A code that moves the cursor " + std::to_string(columns) +
           " columns, more than a line of " + std::to_string(line_columns) + " holds" + wider_width(columns);
}
// The time or the date, which the BBS shows in 8 columns.
inline std::string wide_code(std::uint64_t columns, std::uint64_t line_columns) {
    return "a Ctrl-A code that shows " + std::to_string(columns) + " columns, more than a line of " +
           std::to_string(line_columns) + " holds" + wider_width(columns);
}

// The place is that of the refused entry: with `most` at 32768, where the 32769th begins.
inline std::string too_many_entries(std::string_view name, std::uint64_t line, std::uint64_t most) {
    return place(name, line) + ": one entry more than the " + std::to_string(most) +
           " a datafile can hold (vornwug's count is a 16-bit number)";
}

// `too_wide` when a line of the entry is wider than the line, rather than
// the entry more than one line: a wider --width may take that.
inline std::string not_one_line(std::string_view name, std::uint64_t line, std::uint64_t columns,
                                bool too_wide) {
    std::string text = place(name, line) + ": the entry does not fit on one line of " +
                       std::to_string(columns) +
                       " columns, as a single-line datafile (--type 1) needs: --type 2 takes it";
    if (too_wide && columns < widest) {
        text += ", and so may a --width above " + std::to_string(columns) + " (up to " +
                std::to_string(widest) + ")";
    }
    return text;
}

inline constexpr std::string_view no_entries = "no entries in the input";

// Entries left out as taller than a screen of `screen` rows, shown among
// `around` (the banner, the header, ...).

inline std::string left_out_tall(std::string_view name, std::uint64_t line, std::uint64_t rows,
                                 const std::string& around, std::uint64_t screen) {
    return place(name, line) + ": entry left out: it needs " + std::to_string(rows) +
           " rows on screen with " + around + ", more than the " + std::to_string(screen) + " of a screen";
}

inline std::string always_too_tall(std::uint64_t rows, const std::string& around, std::uint64_t screen) {
    return "every entry would need at least " + std::to_string(rows) + " rows on screen with " + around +
           ", more than the " + std::to_string(screen) +
           " of a screen: --leave-out-tall would leave out every one";
}

inline constexpr std::string_view all_left_out = "every entry was left out as taller than a screen";
inline constexpr std::string_view nothing_written = "nothing written";

// What the conversion changed or left out.

inline std::string empty_skipped(std::string_view name, std::uint64_t line, std::uint64_t in_file) {
    // `in_file` counts the entry at this place too, so 3 gives "and 2 more in this file". The test
    // for more than one also keeps a 0 from wrapping round in the unsigned subtraction.
    std::string text = place(name, line) + ": empty entry skipped";
    if (in_file > 1) text += ", and " + std::to_string(in_file - 1) + " more in this file";
    return text;
}

// `written_as` is empty when the character is left out.
inline std::string not_in_cp437(std::string_view name, std::uint64_t line, char32_t code_point,
                                std::string_view written_as) {
    // At least four digits, padded with zeros: 0xA9 gives 00A9, and 0x1F600 gives 1F600. A 32-bit
    // value needs eight digits at most, so the array has room for it and the closing zero.
    std::array<char, 16> hex{};
    const int size = std::snprintf(hex.data(), hex.size(), "%04X", static_cast<unsigned>(code_point));
    // snprintf() returns a negative number on failure, which as a size_t would be an enormous
    // length; the digits are then left out.
    return place(name, line) + ": U+" +
           std::string(hex.data(), size > 0 ? static_cast<std::size_t>(size) : 0) +
           " is not in CP437; written as " + (written_as.empty() ? "nothing" : std::string(written_as)) +
           " (reported once)";
}

// The text promises one report a file, but nothing here keeps count, so holding to that is up to
// the caller.
inline std::string not_utf8(std::string_view name, std::uint64_t line) {
    return place(name, line) +
           ": not UTF-8; each such byte written as ? (reported once a file; give --encoding cp437 for a file "
           "that is CP437 already)";
}

// The summary of a run.

inline std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
    // Only 1 takes the singular; 0 reads as "0 lines".
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

inline std::string summary(std::uint64_t entries, std::uint64_t empty, std::uint64_t wugs, std::uint64_t tall,
                           std::uint64_t wrapped, std::uint64_t replaced) {
    std::string text = counted(entries, "entry", "entries") + " read";
    if (empty > 0) text += " (" + std::to_string(empty) + " empty, skipped)";
    text += ", " + counted(wugs, "WUG", "WUGs") + " written";
    if (tall > 0) text += " (" + std::to_string(tall) + " taller than a screen, left out)";
    return text + ", " + counted(wrapped, "line", "lines") + " wrapped, " +
           counted(replaced, "character", "characters") + " replaced";
}

}  // namespace wug::wugmake::texts
