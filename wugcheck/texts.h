/*
 * Turns facts that the checks have already worked out into the sentences wugcheck prints. The
 * functions read no file and keep no state: each joins its arguments into a string and leaves it
 * to the caller to report it on the right line. Some arguments are ready-made phrases, such as a
 * range of WUGs, a command or an effect, and these are set into the sentence as they stand, so
 * they must fit its grammar. Smaller functions here supply such phrases or the endings that
 * several texts share.
 */
#pragma once

// What wugcheck says, in one place: the fixed texts and the findings, each
// built from the facts it reports.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/entries.h"
#include "wugcheck/file_walk.h"
#include "wugcheck/report.h"
#include "wugcheck/screen.h"

namespace wug::wugcheck::texts {

inline constexpr std::string_view description =
    "Checks WUG datafiles (*.dat) and header and footer files (*.wug) for what vornwug and wugsum would "
    "get wrong.";
inline constexpr std::string_view type_help =
    "Check each FILE as a datafile of this layout, 1 single-line or 2 multi-line. Without it, only *.dat "
    "files are datafiles, and the layout of each is guessed.";
inline constexpr std::string_view fix_count_help =
    "Put the number of WUGs in place of each wrong count, changing no other byte.";
inline constexpr std::string_view quiet_help = "Print the findings only, without the summary lines.";
inline constexpr std::string_view files_help =
    "The datafiles (*.dat) and header and footer files (*.wug) to check.";
inline constexpr std::string_view examples = "Examples: wugcheck *.dat *.wug; wugcheck --fix-count wug1.dat";

// A whole clause with its own subject, so that it can follow both "so " and a colon in the count
// texts below.
inline constexpr std::string_view refusal = "vornwug stops with \"ERROR! No WUGs in wug.dat\"";

// Only 1 takes the singular; 0 gives "0 lines".
inline std::string lines(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " line" : " lines");
}

// The count line.

inline std::string no_count_token(bool empty) {
    return std::string(empty ? "the file is empty: " : "the file holds nothing but blank space: ") +
           std::string(refusal);
}

// `size` is the length of the whole word, and it alone decides on the dots. A word of 25
// characters is quoted by its first 20 with "..." after it, even if `word` holds no more than
// those 20.
inline std::string no_count_line(std::string_view word, std::uint64_t size, std::uint64_t wugs) {
    return "there is no count line: the first word, " + quoted(word.substr(0, 20), 20) +
           (size > 20 ? "..." : "") + ", is not a number, so " + std::string(refusal) + " (the file holds " +
           wugcheck::wugs(wugs) + ")";
}

inline std::string zero_count(const std::string& written, bool changed, std::uint64_t wugs) {
    // `written` may carry a remark that begins " (read as", which would say the same thing twice
    // here. The cut keeps what stands before it: "65536 (read as 0)" gives "65536". Without the
    // remark find() returns npos, and substr() keeps the whole string.
    const std::string what = changed ? "the count " + written.substr(0, written.find(" (read as")) +
                                           " is read as 0 (counts are 16-bit numbers)"
                                     : std::string("the count is 0");
    return what + ", so " + std::string(refusal) + " (the file holds " + wugcheck::wugs(wugs) + ")";
}

// `count` is the number vornwug ends up with and `draws` the highest WUG a draw can reach; the
// rest of the sentence compares `draws`, not `count`, with the WUGs in the file. With 10 WUGs,
// draws up to 12 make 11 to 12 show nothing, and draws up to 8 leave 9 to 10 never shown.
inline std::string wrong_count(const std::string& written, bool changed, std::int16_t count,
                               std::uint64_t draws, std::uint64_t wugs) {
    std::string text = "the count line says " + written.substr(0, written.find(" (read as"));
    if (changed) {
        text += ", which vornwug reads as " + std::to_string(count) + " (counts are 16-bit numbers), so it " +
                (draws == 1 ? std::string("always draws WUG 1")
                            : "draws from WUGs 1 to " + std::to_string(draws));
    }
    // Handled before the ranges, because with no WUGs there is no good draw to set apart from the
    // bad ones.
    if (wugs == 0) return text + "; the file holds no WUGs, so every draw shows nothing";
    text += "; the file holds " + wugcheck::wugs(wugs);
    if (draws > wugs) return text + ", so draws of " + wug_range(wugs + 1, draws) + " show nothing";
    if (draws < wugs) {
        // The range holds a single WUG when `draws` is one short of `wugs`, and then the verb is
        // singular: 9 draws against 10 WUGs leave only WUG 10.
        return text + ", so " + wug_range(draws + 1, wugs) + (draws + 1 == wugs ? " is" : " are") +
               " never shown";
    }
    // Reached when `draws` equals `wugs`: no draw fails and no WUG is left out, so the text ends
    // with the number of WUGs held.
    return text;
}

// WUGs are numbered from 1, so the number vornwug shows is also the number of the last one, and
// `shown` serves for both.
inline std::string unclosed(std::uint64_t shown, std::uint64_t counted) {
    return "the last WUG, WUG " + std::to_string(shown) + ", has no closing separator line: wugsum counts " +
           wugcheck::wugs(counted) + " where vornwug shows " + wugcheck::wugs(shown);
}

inline std::string wugsum_differs(std::uint64_t counted, std::uint64_t shown) {
    return "wugsum counts " + wugcheck::wugs(counted) + " where vornwug shows " + wugcheck::wugs(shown) +
           ": wugsum reads the count line as a line like any other";
}

// Files from other machines and editors.

// The command that writes the datafile `name` anew, CP437 with CR LF.
inline std::string wugmake_mend(Layout layout, std::string_view name) {
    // For a multi-line a.dat this gives "wugmake -o NEW.dat a.dat". The result is the subject of a
    // verb in the texts that take it as `mend`, such as "writes it anew", so it must stay a bare
    // command with no full stop.
    return std::string("wugmake ") + (layout == Layout::single_line ? "--type 1 --from datafile " : "") +
           "-o NEW.dat " + std::string(name);
}

inline std::string mac_line_ends(std::uint64_t crs, std::uint64_t line_ends, const std::string& mend) {
    return "its lines end in CR alone (Mac line ends: " + std::to_string(crs) + " CRs against " +
           std::to_string(line_ends) + (line_ends == 1 ? " LF" : " LFs") +
           "): vornwug and wugsum end a line only at an LF, so they read it as one long line; " + mend +
           " writes it anew with CR LF line ends";
}

inline std::string byte_order_mark(const std::string& mend) {
    return "the file begins with a UTF-8 byte order mark (the bytes EF BB BF, " + quoted("\xEF\xBB\xBF") +
           " in CP437), which Notepad and other editors write: vornwug reads it as the start of the count; " +
           mend + " writes the file without it";
}

// `example`: UTF-8 bytes of the file, which the BBS shows as CP437.
inline std::string utf8_text(std::string_view example, const std::string& mend) {
    // The same bytes are given twice in the sentence: through quoted() as callers see them, and
    // here unchanged, so that on a UTF-8 screen they read as the characters that were meant.
    std::string meant = "\"";
    for (const char c : example) {
        // Where char is signed, the bytes of a UTF-8 character are negative and would pass the
        // test below as control characters. The unsigned copy keeps them out of it.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            meant += '^';
            // Caret notation: ESC, 0x1B, becomes 0x1B + 0x40 = 0x5B, which is '[', so it is
            // written "^[". DEL has no such partner and is written "^?".
            meant += byte == 0x7F ? '?' : static_cast<char>(byte + 0x40);
        } else {
            meant += c;
        }
    }
    meant += '"';
    return "the text is UTF-8, not the CP437 the BBS sends: callers see " + quoted(example, example.size()) +
           " for " + meant + "; " + mend + " converts it to CP437";
}

// The layout given.

inline std::string looks_multi_line(std::uint64_t separators) {
    return "the file looks multi-line: it opens and closes with a separator line (; or *), and most of its " +
           std::to_string(separators) +
           " separator lines are followed by text, but --type 1 shows each separator line as a WUG; check "
           "it with --type 2";
}

inline std::string looks_single_line(std::uint64_t text, std::uint64_t separators, bool opens_or_closes) {
    // The reasons go from the plainest to the weakest, and the first that holds is the one given.
    // Without this test a file with no separators would be told that it neither opens nor closes
    // with one.
    if (separators == 0) {
        return "the file looks single-line: it has no separator line (; or *); check it with --type 1";
    }
    if (!opens_or_closes) {
        return "the file looks single-line: it neither opens nor closes with a separator line (; or *); "
               "check it with --type 1";
    }
    // The last reason rests on proportion: the separators are there and one opens or closes the
    // file, but they are few for the amount of text.
    return "the file looks single-line: its " + lines(text) + " of text have only " +
           std::to_string(separators) + (separators == 1 ? " separator line" : " separator lines") +
           " (; or *) among them, too few for WUGs that fit a screen of " + std::to_string(screen_rows) +
           " rows; check it with --type 1";
}

// The header and footer vornwug shows with a datafile.

// `why`: the reason `name` could not be opened beside the datafile;
// `absent`: it is not there.
inline std::string missing_beside(std::string_view name, bool header, std::string_view why, bool absent) {
    // `why` is used only when the file is there but cannot be opened, so it may be left empty when
    // `absent` is true. The ^G stands for the bell as two plain characters, so printing the
    // finding does not ring one.
    return "vornwug reads " + std::string(name) + " from the folder it runs in, and " +
           (absent ? "there is none beside this datafile"
                   : "the one beside this datafile cannot be opened (" + std::string(why) + ")") +
           ": every run for it stops with \"ERROR! Opening " + (header ? "header" : "footer") +
           ".wug^G\" and leaves the display file as it was";
}

// Lines too long for a chunk.

inline std::string long_single_line(std::uint64_t chars, const std::string& range) {
    // The limit is 79 because the line end needs room in the piece too. At 80 characters the first
    // piece is full, and the line end is left over for a second one, so even such a line becomes
    // more than one WUG. `range` names the WUGs that the pieces become.
    return "this line is " + std::to_string(chars) +
           " characters long, more than 79: read in pieces of 80 characters, it becomes " + range +
           ", the first without a line end";
}

// `chars` leaves out the count itself, since the pieces of 80 are measured from the text after it.
inline std::string long_count_line(std::uint64_t chars, const std::string& range) {
    return "the text after the count is " + std::to_string(chars) +
           " characters long: what follows its first 80 characters is read as " + range;
}

// `effect` is a clause such as splits(), starts_after_empty() or starts_early() returns, and it
// closes the sentence. On a line read from its start, the second piece begins at character 81 and
// the third at 161, so a mark there counts although it stands in the middle of the line.
inline std::string separator_piece(std::uint64_t at, char mark, const std::string& effect) {
    return "character " + std::to_string(at) + " of this line begins an 80-character piece with '" +
           std::string(1, mark) + "', which vornwug and wugsum read as a separator line: " + effect;
}
inline std::string splits(std::uint64_t wug) { return "it splits WUG " + std::to_string(wug) + " in two"; }
inline std::string starts_after_empty(std::uint64_t starts, std::uint64_t empty) {
    return "WUG " + std::to_string(starts) + " starts there and WUG " + std::to_string(empty) +
           " is left empty";
}
inline std::string starts_early() { return "WUG 1 starts there, before the first separator line"; }

inline std::string separator_spill(std::uint64_t wug, bool blank) {
    // `blank` is the case of exactly 80 characters, where nothing but the line end spills over.
    // Beyond that, real text is carried into the WUG.
    if (blank) {
        return "this separator line is 80 characters long: its line end is read apart and shows as a blank "
               "line "
               "at the top of WUG " +
               std::to_string(wug);
    }
    return "this separator line is longer than 80 characters: what follows its 80th character is shown at "
           "the "
           "top of WUG " +
           std::to_string(wug);
}

// Text that goes missing.

inline std::string ctrl_z(const Tail& tail) {
    // The loss is put together from up to two parts. With the rest of the line and 3 lines after
    // it, the text says "the rest of this line and the 3 lines after it are never read"; with one
    // later line alone it says "the line after it is never read".
    std::string lost;
    if (tail.rest_of_line) lost = "the rest of this line";
    if (tail.lines_after != 0) {
        if (!lost.empty()) lost += " and ";
        lost +=
            "the " + (tail.lines_after == 1 ? std::string("line") : lines(tail.lines_after)) + " after it";
    }
    if (lost.empty()) lost = "what follows it";
    const bool one = tail.rest_of_line ? tail.lines_after == 0 : tail.lines_after == 1;
    return "a Ctrl-Z here ends the text: " + lost + (one ? " is" : " are") + " never read";
}

// `lost` is the text after the zero byte without its line end, which `line_end` tells of. When
// `lost` is empty, `line_end` is not looked at and a line end is taken to be there, so a caller
// with nothing lost at all should not ask for this text.
inline std::string zero_byte(std::uint64_t at, std::string_view lost, bool line_end) {
    std::string text = "a zero byte at character " + std::to_string(at) + " cuts the text short: ";
    if (lost.empty()) return text + "the line end after it is never shown, so the next line runs on";
    text += quoted(lost);
    if (line_end) return text + " and the line end after it are never shown, so the next line runs on";
    return text + " is never shown";
}

// `count` is the number of lines that go unshown. With no separator in the file that is all of its
// text, so the same number is given with a different reason.
inline std::string preamble(std::uint64_t count, bool no_separator) {
    if (no_separator) {
        return "the file has no separator line, so none of its text is ever shown (" + lines(count) + ")";
    }
    return "text before the first separator line is never shown (" + lines(count) + ")";
}

// WUGs that show nothing or too much.

inline std::string empty_wug(std::uint64_t wug) {
    return "WUG " + std::to_string(wug) + " is empty: a draw of it shows nothing";
}

inline std::string blank_lines(std::uint64_t count, const std::string& range) {
    // One blank line needs its own sentence, as both "line" and the verb after `range` change with
    // the number.
    if (count == 1) return "blank line: " + range + " is empty, so a draw of it shows nothing";
    return std::to_string(count) + " blank lines: " + range + " are empty, so draws of them show nothing";
}

inline std::string too_tall(std::uint64_t wug, std::uint64_t rows, const std::string& around) {
    return "WUG " + std::to_string(wug) + " needs " + std::to_string(rows) + " rows on screen with " +
           around + ", more than the 24 of a screen";
}

inline std::string always_too_tall(std::uint64_t rows, const std::string& around) {
    return "every WUG needs at least " + std::to_string(rows) + " rows on screen with " + around +
           ", more than the 24 of a screen";
}

inline std::string wide_line(std::uint64_t columns) {
    return "this line is " + std::to_string(columns) +
           " columns wide on screen, more than 80: it wraps on an 80-column screen";
}

// As above, for a line with an @-code whose width is its value's, which
// wugcheck can only measure at the stand-in wugview shows.
inline std::string wide_line(std::uint64_t columns, bool at_stand_in) {
    // The plain text is kept for lines measured exactly. The longer one warns that the real width
    // depends on the values the BBS puts in.
    if (!at_stand_in) return wide_line(columns);
    return "this line is " + std::to_string(columns) +
           " columns wide on screen with its @-code values at their stand-ins, more than 80: it wraps on an "
           "80-column screen";
}

// Bytes with effects of their own.

inline constexpr std::string_view lone_cr =
    "a lone CR (a CR without LF) does not end a line: it is copied as it is, and on screen it goes back to "
    "the "
    "start of the line";

inline std::string mixed_line_ends(const LineEndCounts& ends) {
    const bool crlf_first = ends.first == LineEnd::crlf;
    const std::uint64_t first_line = crlf_first ? ends.first_crlf_line : ends.first_lf_line;
    return std::string("mixed line ends: this line ends in ") + (crlf_first ? "LF alone" : "CR LF") +
           ", line " + std::to_string(first_line) + " in " + (crlf_first ? "CR LF" : "LF alone") +
           " (CR LF on " + lines(ends.crlf) + ", LF alone on " + std::to_string(ends.lf) + ")";
}

inline std::string unknown_code(std::uint64_t at, std::string_view code) {
    return "unknown Ctrl-A code " + quoted(code) + " at character " + std::to_string(at) +
           ": the BBS shows nothing for it";
}

inline std::string code_at_line_end(std::uint64_t at) {
    return "a Ctrl-A at character " + std::to_string(at) +
           " ends the line with no code after it: it takes the line end, or what follows, for its code";
}

// A clear screen by `what`: "Ctrl-A l", "\"@CLS@\"", "a form feed (^L)",
// "\"^[[2J\"".
inline std::string clears_wug(std::uint64_t at, std::string_view what = "Ctrl-A l") {
    return std::string(what) + " at character " + std::to_string(at) +
           " clears the screen: the banner and header above the WUG are wiped";
}

inline std::string clears_footer(std::uint64_t at, std::string_view what = "Ctrl-A l") {
    return std::string(what) + " at character " + std::to_string(at) +
           " clears the screen: the banner, header and WUG above the footer are wiped";
}

inline constexpr std::string_view form_feed = "a form feed (^L)";

// What the caller's terminal does with an escape sequence wugview drops:
// `start` is the sequence, from its ESC.
inline std::string sequence_effect(std::string_view start) {
    // The body is what follows ESC and the byte that tells the kind. The min() matters for a lone
    // ESC: substr() throws when it begins beyond the end, and so gets 1 instead of 2 there.
    const std::string_view body = start.substr(std::min<std::size_t>(start.size(), 2));
    // A lone ESC has no kind; the zero matches none of the tests and leads to the general answer
    // at the end.
    const char kind = start.size() > 1 ? start[1] : '\0';
    if (kind == ']') {
        // The semicolon is part of each match, so that a longer number with the same first digit,
        // such as 104, is not taken for 1.
        if (body.starts_with("52;")) return "it sets the caller's clipboard (OSC 52)";
        if (body.starts_with("0;") || body.starts_with("1;") || body.starts_with("2;"))
            return "it sets the title of the caller's window (OSC " + std::string(1, body[0]) + ")";
        return "it is an operating system command to the caller's terminal (OSC)";
    }
    if (kind == 'P')
        return "it is a device control string (DCS): some ask the terminal to answer, some redefine it";
    if (kind == 'X' || kind == '^' || kind == '_')
        return "it is a string for the caller's terminal (SOS, PM or APC)";
    if (kind == 'c') return "it resets the caller's terminal (RIS), its screen and its settings";
    // back() must not be called on an empty body, so a bare ESC [ is passed on to the general
    // answer.
    if (kind == '[' && !body.empty()) {
        // The last byte names the command and the bytes before it are its parameters, so `start`
        // has to end where the sequence does. For ESC [ 6 n, the body is "6n", the final byte 'n'
        // and the parameters "6", a question about the cursor's place.
        const char final = body.back();
        const std::string_view params = body.substr(0, body.size() - 1);
        if (final == 'n' && (params == "5" || params == "6" || params == "?6")) {
            return "it asks the caller's terminal for its " +
                   std::string(params == "5" ? "state" : "cursor's place") +
                   ", and the answer reaches the BBS as if the caller had typed it";
        }
        // Matches when the parameters are made up of 0, > and = alone, or are empty, as
        // find_first_not_of() then finds nothing: ESC [ c and ESC [ > 0 c both count, while ESC [
        // ? 1 c does not.
        if (final == 'c' && params.find_first_not_of("0>=") == std::string_view::npos) {
            return "it asks the caller's terminal what it is, and the answer reaches the BBS as if the "
                   "caller "
                   "had typed it";
        }
    }
    return "the caller's terminal acts on it, and the preview does not show what it does";
}

inline std::string hidden_sequence(std::uint64_t at, std::string_view start) {
    return quoted(start) + " at character " + std::to_string(at) +
           " is an escape sequence that wugview drops and vornwug copies to every caller: " +
           sequence_effect(start);
}

// A C1 control that opens a sequence or a string (0x90 DCS, 0x98 SOS, 0x9B
// CSI, 0x9D OSC, 0x9E PM, 0x9F APC), the first of `count` on its line.
inline std::string c1_byte(std::uint64_t at, unsigned char byte, std::uint64_t count) {
    static constexpr std::string_view hex = "0123456789ABCDEF";
    // quoted() is given a view, which needs a char in memory to point at; a local one is enough
    // because the string is built before the function returns.
    const char shown = static_cast<char>(byte);
    std::string name;
    switch (byte) {
        case 0x9B:
            name = "CSI, which begins a command sequence";
            break;
        case 0x9D:
            name = "OSC, which begins an operating system command";
            break;
        case 0x90:
            name = "DCS, which begins a device control string";
            break;
        // Stands for 0x98, 0x9E and 0x9F, but would give the same name to any other byte, so
        // callers must pass only the six listed above.
        default:
            name = "SOS, PM or APC, which begins a string for the terminal";
            break;
    }
    // The high half of the byte picks the first digit and the low half the second: 0x9B gives
    // hex[9] and hex[11], "9B".
    std::string text = "byte 0x" + std::string(1, hex[byte >> 4]) + std::string(1, hex[byte & 0xF]) +
                       " at character " + std::to_string(at) + " shows as " +
                       quoted(std::string_view(&shown, 1)) +
                       " in wugview (CP437), but a terminal that reads 8-bit controls takes it for " + name +
                       ", and acts on what follows instead of showing it: vornwug copies it to every caller";
    // `count` includes the byte described, so 3 on the line are told of as "2 more such bytes".
    if (count > 1) text += " (this line has " + std::to_string(count - 1) + " more such bytes)";
    return text;
}

// Shown in place: @INCLUDE@, @TYPE@, @MENU@, @CONDMENU@.
inline std::string at_shows_file(std::uint64_t at, std::string_view code, bool menu) {
    return quoted(code) + " at character " + std::to_string(at) + " shows the " +
           (menu ? "menu it names from the BBS's menu folder" : "file it names") +
           " in place of the code: it must exist on the BBS, and every caller is shown what it holds";
}

// A file-showing code whose name is absolute or climbs with "..", which
// the BBS follows as it is.
inline std::string at_shows_outside(std::uint64_t at, std::string_view code, std::string_view name,
                                    bool absolute) {
    // An absolute name that also holds ".." is described as absolute, since `absolute` alone picks
    // the wording.
    return quoted(code) + " at character " + std::to_string(at) + " names " +
           (absolute ? "a file by an absolute name" : "a file with \"..\" in its name") +
           ": the BBS follows it out of its own folders as it is, and shows " + quoted(name) +
           " to every caller";
}

// What a code that ends the display hides, by where it stands.
inline std::string hidden_after(Place place) {
    // The display file runs header, WUG, footer, credit, so the earlier the code stands, the more
    // it hides. The footer leaves the switch for the text below it, where only the credit remains.
    switch (place) {
        case Place::header:
            return "the WUG, the footer and the credit after it are never shown";
        case Place::wug:
            return "the footer and the credit are never shown";
        case Place::footer:
            break;
    }
    return "the credit after it is never shown";
}

inline std::string ends_display(std::uint64_t at, Place place) {
    return "Ctrl-A Z at character " + std::to_string(at) +
           " ends the display file as the BBS shows it: " + hidden_after(place);
}

inline std::string at_ends_display(std::uint64_t at, Place place) {
    return "@EOF@ at character " + std::to_string(at) +
           " ends the display file as the BBS shows it: " + hidden_after(place);
}

// `at` is where the code that is still in force stands, not where the text ends. `header` false
// means a WUG, and it also shortens the list of what is hidden, as the WUG itself has been shown
// in part by then.
inline std::string sysop_only_left_on(std::uint64_t at, bool header) {
    return "@SYSONLY@ at character " + std::to_string(at) + " hides what follows from callers who are not " +
           "sysops, and no @SYSONLY@ after it shows it again by the end of the " +
           (header ? "header" : "WUG") + ": " +
           (header ? "the WUG, the footer and the credit are" : "the footer and the credit are") +
           " hidden from them";
}

inline std::string runs_something(std::uint64_t at, std::string_view code) {
    return quoted(code) + " at character " + std::to_string(at) +
           " has the BBS run something (a program, a script, a hang-up or a change of the caller's "
           "settings) each time the display is shown; wugview never runs it";
}

inline std::string shows_file(std::uint64_t at) {
    return "Ctrl-A \" at character " + std::to_string(at) +
           " shows the file it names from the BBS's text folder in place of its name: the file must exist "
           "on the BBS";
}

inline std::string toggle_left_off(std::uint64_t at, unsigned char code, bool header) {
    // The place in this string gives the level: '!' at 0 means 10, '$' at 3 means 40 and '(' at 8
    // means 90. The order of the characters must therefore not change.
    constexpr std::string_view levels = "!@#$%^&*(";
    const std::size_t level = levels.find(static_cast<char>(code));
    const std::string callers =
        level != std::string_view::npos
            ? "callers below level " + std::to_string((level + 1) * 10)
            : "callers without flag " + std::string(1, static_cast<char>('A' + (code - 1)));
    // Flag codes are control characters, so the code goes through quoted() instead of straight
    // into the text.
    const char shown = static_cast<char>(code);
    return "Ctrl-A " + quoted(std::string_view(&shown, 1)) + " at character " + std::to_string(at) +
           " turns the display off for " + callers + ", and it is still off at the end of the " +
           (header ? "header" : "WUG") + ": the rest is hidden from those callers";
}

// The code is set into the text as it is, without quoted(), so it should be a printable character.
// The overload below is for a rainbow turned on by an @-code, which is named as it was typed.
inline std::string rainbow_left_on(std::uint64_t at, unsigned char code) {
    return "the rainbow that Ctrl-A " + std::string(1, static_cast<char>(code)) + " at character " +
           std::to_string(at) + " turns on is still on at the end of the WUG (a colour code ends it)";
}

inline std::string rainbow_left_on(std::uint64_t at, std::string_view at_code) {
    return "the rainbow that " + quoted(at_code) + " at character " + std::to_string(at) +
           " turns on is still on at the end of the WUG (a colour code ends it)";
}

// The header and footer check passes fields with their trailing spaces and zero bytes already
// trimmed, so a field left blank arrives as an empty string.
inline std::string sauce(std::string_view title, std::string_view author) {
    return "after the Ctrl-Z, a SAUCE record (an art editor's title " + quoted(title) + " and author " +
           quoted(author) + "): callers never see it";
}

// --fix-count.

// After a wrong count that --fix-count would put right.
inline std::string fix_count_would(std::uint64_t wugs, bool inserts) {
    return "; wugcheck --fix-count puts " + (inserts ? "the count line " + std::to_string(wugs) + " in front"
                                                     : std::to_string(wugs) + " in its place");
}

// `from` is text, so that the old count can be shown as the file had it, even when it does not fit
// a 16-bit number.
inline std::string count_changed(const std::string& from, std::uint64_t to) {
    return "count line changed from " + from + " to " + std::to_string(to);
}
inline std::string count_inserted(std::uint64_t to) {
    return "count line " + std::to_string(to) + " inserted";
}

}  // namespace wug::wugcheck::texts
