/*
 * Recognises the @-codes in display text and works out what each would print in a preview.
 * find_at_code tries the display loop's codes, then hot spots and Ctrl-A codes, then the
 * expander's names, where a format modifier is cut off before the catalogue is searched. The
 * AtCode it returns points at its table row, and stand_in, expand and width_is_fixed read that row
 * again later. A value comes from the caller's Samples first, else from the row's sample or the
 * sample clock; formatting and the cut at the margin come last. expand_centred_line takes a whole
 * line and asks only the expander's side.
 */
#include "display/at_codes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

#include "display/cp437_from_unicode.h"

namespace wug::display {
namespace {

// The key equals the name, so value_source stops at this row instead of looking for another. A
// fixed_width of 0 leaves the text at its own length; otherwise stand_in cuts or pads to it, even
// when the sysop gave the value.
constexpr AtCodeEntry value(std::string_view name, std::string_view sample, unsigned fixed_width = 0) {
    AtCodeEntry entry;
    entry.name = name;
    entry.kind = AtKind::value;
    entry.key = name;
    entry.sample = sample;
    entry.fixed_width = fixed_width;
    return entry;
}

// Another name of the value `key`, which gives its stand-in.
constexpr AtCodeEntry alias(std::string_view name, std::string_view key, Match match = Match::exact) {
    // value_source follows the key only while the sample is empty and the stamp is Stamp::sample,
    // so this helper sets neither.
    AtCodeEntry entry;
    entry.name = name;
    entry.match = match;
    entry.kind = AtKind::value;
    entry.key = key;
    return entry;
}

// A value whose stand-in is made; a prefix's stand-in belongs to the name as
// typed, so it has no key of its own.
constexpr AtCodeEntry made(std::string_view name, Stamp stamp, unsigned fixed_width = 0,
                           Match match = Match::exact) {
    AtCodeEntry entry;
    entry.name = name;
    entry.match = match;
    entry.kind = AtKind::value;
    // With an empty key stand_in looks for a sysop's value under the typed name alone: NODE3 can
    // be given as NODE3, but a value given for NODE does not reach it.
    entry.key = match == Match::exact ? name : std::string_view{};
    entry.stamp = stamp;
    entry.fixed_width = fixed_width;
    return entry;
}

// One sample serves every name with this prefix. No key is set, so a sysop's value has to be given
// under the full name as typed.
constexpr AtCodeEntry prefix_value(std::string_view name, std::string_view sample) {
    AtCodeEntry entry;
    entry.name = name;
    entry.match = Match::prefix;
    entry.kind = AtKind::value;
    entry.sample = sample;
    return entry;
}

// Most controls yield no text in printed; those with an argument have it parsed in code_of, which
// switches on the control set here.
constexpr AtCodeEntry control(std::string_view name, Control what, Match match = Match::exact) {
    AtCodeEntry entry;
    entry.name = name;
    entry.match = match;
    entry.kind = AtKind::control;
    entry.control = what;
    return entry;
}

// The sample holds the CP437 bytes to print, and character_of returns it without translating the
// code point, so one character may become several bytes, as with (C). In the table the byte F8 and
// the letter after it are separate literals because a hex escape would swallow a following C or F
// as one more digit.
constexpr AtCodeEntry symbol(std::string_view name, char32_t code_point, std::string_view cp437) {
    AtCodeEntry entry = control(name, Control::character);
    entry.code_point = code_point;
    entry.sample = cp437;
    return entry;
}

// The base for kinds that need nothing beyond a name; section and file add their one field to it.
constexpr AtCodeEntry other(std::string_view name, AtKind kind, Match match = Match::exact) {
    AtCodeEntry entry;
    entry.name = name;
    entry.match = match;
    entry.kind = kind;
    return entry;
}

constexpr AtCodeEntry invisible(std::string_view name, Match match = Match::exact) {
    return other(name, AtKind::invisible, match);
}

// The kind is only reported to the caller: printed gives it no text, just as it does for
// invisible, section and file rows.
constexpr AtCodeEntry runs(std::string_view name, Match match = Match::exact) {
    return other(name, AtKind::runs, match);
}

constexpr AtCodeEntry section(std::string_view name, Section which, Match match = Match::exact) {
    AtCodeEntry entry = other(name, AtKind::section, match);
    entry.section = which;
    return entry;
}

// Always a prefix match, so whatever follows the name becomes the code's argument.
constexpr AtCodeEntry file(std::string_view name, FileCode how) {
    AtCodeEntry entry = other(name, AtKind::file, Match::prefix);
    entry.file = how;
    return entry;
}

// Has an effect only on a row with a fixed_width, since stand_in reads the flag just when it pads
// to that width. The samples passed in are already padded on the left; the flag does the same for
// a sysop's value.
constexpr AtCodeEntry right_justified(AtCodeEntry entry) {
    entry.right_justified = true;
    return entry;
}

constexpr Match prefix = Match::prefix;

// The stand-ins are what a small board would print: a sysop previewing a
// menu sees where each value goes and about how wide it is.
constexpr std::array catalogue{
    value("ADDR1", "1 Main Street"),
    alias("ADDR2", "FROM"),
    value("ALERTS", "On"),
    alias("ALIAS", "USER"),
    value("ANODES", "1"),
    control("AT", Control::at),
    invisible("AUTOMORE"),
    value("BBS", "Example BBS"),
    invisible("BEEP"),
    invisible("BELL"),
    alias("BOARDNAME", "BBS"),
    invisible("BPS:", prefix),
    alias("CALLID", "IP"),
    value("CALLS", "12"),
    symbol("CHECKMARK", U'\u2713', "\xFB"),
    alias("CID", "IP"),
    value("CITY", "Anytown"),
    control("CLEAR", Control::cls),
    invisible("CLEAR_HOT"),
    control("CLR2EOL", Control::clear_to_end_of_line),
    control("CLR2EOS", Control::clear_to_end_of_screen),
    control("CLREOL", Control::clear_to_end_of_line),
    control("CLRLINE", Control::clear_line),
    control("CLS", Control::cls),
    alias("COMPANY", "REALNAME"),
    file("CONDMENU:", FileCode::cond_menu),
    value("CONN", "Telnet"),
    invisible("CONTINUE"),
    symbol("COPY", U'\u00A9', "(C)"),
    value("COPYRIGHT", "Copyright 2026 Example"),
    value("CREDITS", "1000"),
    alias("CREDITS:", "CREDITS", prefix),
    control("CRLF", Control::crlf),
    made("DATE", Stamp::date, 8),
    made("DATE:", Stamp::strftime, 0, prefix),
    made("DATETIME", Stamp::datetime, 24),
    made("DATE_UTC", Stamp::date_utc, 8),
    symbol("DEGREE_C", U'\u2103',
           "\xF8"
           "C"),
    symbol("DEGREE_F", U'\u2109',
           "\xF8"
           "F"),
    invisible("DELAY:", prefix),
    value("DIR", "Uploads"),
    value("DIRL", "Uploads"),
    value("DL", "1   ", 4),
    value("DN", "1"),
    control("DOWN:", Control::down, prefix),
    right_justified(value("DR", "   1", 4)),
    symbol("ELLIPSIS", U'\u2026', "..."),
    invisible("ENTER"),
    made("EXDATE", Stamp::date, 8),
    runs("EXEC", prefix),
    alias("EXPDATE", "EXDATE"),
    value("FILE_NAME", "EXAMPLE.QWK"),
    control("FILL:", Control::fill, prefix),
    value("FIRST", "Guest"),
    made("FIRSTON", Stamp::datetime, 24),
    value("FIRSTREAL", "Guest"),
    value("FROM", "Anytown, USA"),
    value("FULL_VER", "3.22a"),
    invisible("GETKEY"),
    value("GL", "1   ", 4),
    value("GN", "1"),
    control("GOTOXY:", Control::gotoxy, prefix),
    right_justified(value("GR", "   1", 4)),
    value("GRP", "Main"),
    value("GRPL", "Main"),
    value("HANDLE", "Guest"),
    runs("HANGUP"),
    control("HOME", Control::home),
    value("HOST", "client.example.com"),
    value("HOSTNAME", "bbs.example.com"),
    invisible("HOT"),
    invisible("HOT:", prefix),
    alias("ID", "QWKID"),
    file("INCLUDE:", FileCode::include),
    value("INETADDR", "bbs.example.com"),
    value("IP", "192.0.2.1"),
    runs("JS:", prefix),
    value("LAST", "Guest"),
    made("LASTDATEON", Stamp::date, 8),
    made("LASTON", Stamp::datetime, 24),
    value("LASTREAL", "Caller"),
    made("LASTTIMEON", Stamp::time, 8),
    alias("LEFT", "MINLEFT"),
    control("LEFT:", Control::left, prefix),
    value("LIB", "Main"),
    value("LIBL", "Main"),
    value("LL", "1   ", 4),
    value("LN", "1"),
    value("LOCATION", "Anytown, USA"),
    runs("LOGOFF"),
    right_justified(value("LR", "   1", 4)),
    value("MAILP", "0"),
    value("MAILR", "0"),
    value("MAILU", "0"),
    value("MAILW", "0"),
    alias("MAILW:", "MAILW", prefix),
    value("MAXCALLS", "10"),
    alias("MEMO2", "REALNAME"),
    file("MENU:", FileCode::menu),
    value("MINLEFT", "60"),
    invisible("MNE:", prefix),
    invisible("MORE"),
    alias("NAME", "USER"),
    alias("NN", "NODE"),
    value("NODE", "1"),
    made("NODE", Stamp::node_status, 0, Match::prefix_digits),
    invisible("NOPAUSE"),
    alias("NUMTIMESON", "CALLS"),
    value("ONODES", "1"),
    value("OS_VER", "Linux"),
    value("PAGER", "On"),
    invisible("PAUSE"),
    invisible("PETGRFX"),
    value("PHONE", "555-555-0100"),
    value("PLATFORM", "Linux"),
    invisible("POFF"),
    invisible("PON"),
    control("POPXY", Control::pop_xy),
    control("POS:", Control::pos, prefix),
    control("PUSHXY", Control::push_xy),
    made("PWDATE", Stamp::date, 8),
    value("QWKID", "EXAMPLE"),
    invisible("RAINBOW"),
    invisible("RAINBOW:", prefix),
    alias("REAL", "FIRSTREAL"),
    value("REALNAME", "Guest Caller"),
    symbol("REGISTERED", U'\u00AE', "(R)"),
    invisible("RESETPAUSE"),
    value("REV", "a"),
    control("RIGHT:", Control::right, prefix),
    value("SEC", "50"),
    alias("SECURITY", "SEC"),
    runs("SETSTR:", prefix),
    section("SHOW", Section::show),
    section("SHOW:", Section::show, prefix),
    made("SINCE", Stamp::date, 8),
    value("SL", "1   ", 4),
    prefix_value("SMB_", "0"),
    value("SN", "1"),
    symbol("SOUNDCOPY", U'\u2117', "(P)"),
    value("SPLITP", "Off"),
    right_justified(value("SR", "   1", 4)),
    value("STATE", "USA"),
    prefix_value("STATS.", "0"),
    value("SUB", "General"),
    value("SUBL", "General"),
    value("SYSAVAIL", "Available"),
    alias("SYSDATE", "DATE"),
    value("SYSOP", "The Sysop"),
    alias("SYSTIME", "TIME"),
    value("TCALLS", "100"),
    value("TERM", "ANSI"),
    prefix_value("TEXT:", "text"),
    value("TFILE", "10"),
    made("TIME", Stamp::time, 8),
    made("TIME:", Stamp::strftime, 0, prefix),
    alias("TIMELEFT", "MINLEFT"),
    value("TIMEON", "1"),
    value("TIMEUSED", "1"),
    made("TIME_UTC", Stamp::time_utc, 8),
    value("TLEFT", "0:59:00"),
    alias("TLEFT:", "TLEFT", prefix),
    value("TMSG", "100"),
    alias("TN", "TNODES"),
    alias("TNODE", "TNODES"),
    value("TNODES", "4"),
    symbol("TRADEMARK", U'\u2122', "(TM)"),
    value("TTOTAL", "0:01:00"),
    alias("TTOTAL:", "TTOTAL", prefix),
    value("TUSED", "0:01:00"),
    alias("TUSED:", "TUSED", prefix),
    value("TUSER", "2"),
    file("TYPE:", FileCode::type),
    control("U+", Control::character, prefix),
    alias("UN", "USERNUM"),
    control("UP:", Control::up, prefix),
    value("USER", "Guest"),
    alias("USERID", "USERNUM"),
    value("USERNUM", "2"),
    made("UTC:", Stamp::strftime_utc, 0, prefix),
    value("VER", "3.22"),
    value("VER_NOTICE", "Synchronet BBS for Linux  Version 3.22"),
    invisible("WAIT:", prefix),
    value("WHO", "Node 1: Guest at the main menu"),
    control("WIDE:", Control::wide_text, prefix),
    value("ZIP", "12345"),
};

// Compared by the display loop before the expander sees the name. The
// access requirement of @IFSEC@ is anything to the next @ on the line: its
// words are separated by spaces.
constexpr std::array loop_codes{
    invisible("80COLS"),
    control("CENTER", Control::center),
    control("CLEAR", Control::clear),
    section("ELSE", Section::else_branch),
    section("ENDIF", Section::endif),
    control("EOF", Control::eof),
    section("IFSEC:", Section::ifsec, prefix),
    section("IFSEC=", Section::ifsec, prefix),
    invisible("LINEDELAY"),
    invisible("LINEDELAY:", Match::prefix_digits),
    control("NOCODE", Control::nocode),
    invisible("NOSTOP"),
    invisible("QOFF"),
    invisible("QON"),
    invisible("STOP"),
    section("SYSONLY", Section::sysonly),
    control("TRUNCATE", Control::truncate),
    control("TRUNCOFF", Control::truncate_off),
    control("WORDWRAP", Control::word_wrap),
    control("WRAP", Control::wrap),
    control("WRAPOFF", Control::wrap_off),
    control("XOFF", Control::pcboard_colours_off),
    control("XON", Control::pcboard_colours_on),
};

// The tables are kept in byte order, where a colon sorts before the letters and an underscore
// after the capitals: TIME, TIME:, TIMELEFT, TIME_UTC. Equal names may stand side by side, as the
// two NODE rows do. look_up scans the whole table and does not rely on the order, but a row out of
// place stops the build.
constexpr bool by_name(const AtCodeEntry& a, const AtCodeEntry& b) { return a.name < b.name; }
static_assert(std::is_sorted(catalogue.begin(), catalogue.end(), by_name));
static_assert(std::is_sorted(loop_codes.begin(), loop_codes.end(), by_name));

// Plain comparisons do not depend on the locale and accept a char with the high bit set, which the
// <cctype> functions take only after a cast to unsigned char.
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// Empty text does not count as digits, so a prefix_digits row needs at least one digit after its
// name.
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// The number the digits at the start of `text` make, capped; 0 without any.
unsigned leading_number(std::string_view text) {
    unsigned n = 0;
    for (const char c : text) {
        if (!is_digit(c)) break;
        // The cap is applied at each digit, not at the end, so a long run of digits stays at the
        // cap instead of wrapping, as long as max_at_code_number * 10 + 9 fits in an unsigned. For
        // "12,5" the loop stops at the comma with 12.
        n = std::min(max_at_code_number, n * 10 + static_cast<unsigned>(c - '0'));
    }
    return n;
}

// What an entry makes of `name`: its argument, or nullopt when it does not match.
std::optional<std::string_view> match(const AtCodeEntry& entry, std::string_view name) {
    // An exact match returns an empty argument, which is still a match, so callers must test the
    // optional and not the text in it. For DELAY:5 the prefix row DELAY: returns "5".
    switch (entry.match) {
        case Match::exact:
            if (name == entry.name) return std::string_view{};
            return std::nullopt;
        case Match::prefix:
            if (name.starts_with(entry.name)) return name.substr(entry.name.size());
            return std::nullopt;
        case Match::prefix_digits:
            if (name.starts_with(entry.name) && all_digits(name.substr(entry.name.size())))
                return name.substr(entry.name.size());
            return std::nullopt;
    }
    return std::nullopt;
}

// The entry for `name`: an exact one first, else the longest prefix.
const AtCodeEntry* look_up(std::span<const AtCodeEntry> table, std::string_view name) {
    // The result points into the table passed in and is kept in AtCode::entry, so the table must
    // outlive the codes found in it; both tables here are constants of static lifetime.
    const AtCodeEntry* found = nullptr;
    for (const AtCodeEntry& entry : table) {
        if (!match(entry, name)) continue;
        if (entry.match == Match::exact) return &entry;
        // The strict comparison keeps the earlier row when two matching prefixes have the same
        // length.
        if (found == nullptr || entry.name.size() > found->name.size()) found = &entry;
    }
    return found;
}

// What split_modifier leaves: the name to look up, and the format, which stays at its defaults
// when no modifier was typed.
struct Split {
    std::string_view name;
    Format format;
};

// Cuts the format modifier off a name. After `|` its letters combine; after
// `-` only the first of the forms below counts, and there is none when the
// name holds a `:` (a date format may hold a -). Without digits, L, R and C
// take the whole code's typed length as their width.
Split split_modifier(std::string_view name, std::size_t typed_length) {
    // USER|R20 becomes the name USER with the modifier right and the width 20. DATE:%Y-%U stays
    // whole, because a name with a colon takes a modifier only after a bar; DATE:%Y|U is cut at
    // the bar.
    Split split{name, {}};
    std::string_view letters;
    Format& format = split.format;
    if (const auto bar = name.find('|'); bar != std::string_view::npos) {
        split.name = name.substr(0, bar);
        letters = name.substr(bar + 1);
        format.thousands = letters.find('T') != std::string_view::npos;
        format.upper = letters.find('U') != std::string_view::npos;
        // The order of this table decides between several letters, not the order typed: |RL and
        // |LR both mean left. T and U are flags of their own and combine with whichever is chosen.
        static constexpr std::array<std::pair<char, Modifier>, 6> order{{{'L', Modifier::left},
                                                                         {'R', Modifier::right},
                                                                         {'C', Modifier::centre},
                                                                         {'W', Modifier::wide},
                                                                         {'Z', Modifier::zeros},
                                                                         {'>', Modifier::no_cut}}};
        for (const auto& [letter, modifier] : order) {
            if (letters.find(letter) != std::string_view::npos) {
                format.modifier = modifier;
                break;
            }
        }
    } else if (name.find(':') == std::string_view::npos) {
        // Here too the list order decides, not the position in the name: the search ends with the
        // first form found anywhere in it. Each form is two characters long, and the switch below
        // tells them apart by the second.
        static constexpr std::array<std::string_view, 8> forms{"-L", "-R", "-C", "-W",
                                                               "-Z", "-T", "-U", "->"};
        for (const std::string_view form : forms) {
            const auto at = name.find(form);
            if (at == std::string_view::npos) continue;
            split.name = name.substr(0, at);
            letters = name.substr(at + form.size());
            switch (form[1]) {
                case 'L':
                    format.modifier = Modifier::left;
                    break;
                case 'R':
                    format.modifier = Modifier::right;
                    break;
                case 'C':
                    format.modifier = Modifier::centre;
                    break;
                case 'W':
                    format.modifier = Modifier::wide;
                    break;
                case 'Z':
                    format.modifier = Modifier::zeros;
                    break;
                case 'T':
                    format.thousands = true;
                    break;
                case 'U':
                    format.upper = true;
                    break;
                // What remains is "->", the form that turns off the cut at the margin.
                default:
                    format.modifier = Modifier::no_cut;
                    break;
            }
            break;
        }
    }
    // The first run of digits anywhere after the modifier is the width, so |R20T and |TR20 both
    // give 20. The letters are empty when there was no modifier, and then no width is set.
    const auto digits = std::find_if(letters.begin(), letters.end(), is_digit);
    if (digits != letters.end()) {
        // A typed 0 is a width as well, distinct from none: with |L0 justified cuts the text to
        // nothing.
        format.width = leading_number(letters.substr(static_cast<std::size_t>(digits - letters.begin())));
    } else if (format.modifier == Modifier::left || format.modifier == Modifier::right ||
               format.modifier == Modifier::centre) {
        // The typed length counts both @ and the modifier: @BBS-R@ is 7 wide, so "Example BBS" is
        // cut to "Example". This lets a code fill just the space it takes up in the menu file.
        format.width = static_cast<unsigned>(std::min<std::size_t>(typed_length, max_at_code_number));
    }
    return split;
}

// A name the BBS looks up among its text strings: an identifier in mixed
// case, such as SearchStringPrompt or Yes.
bool is_text_string_id(std::string_view name) {
    // Both cases are required, so that a word in capitals the catalogue does not know is no code:
    // Yes passes, while YES and yes do not.
    const bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return is_upper(c) || is_lower(c) || is_digit(c) || c == '_';
    });
    return word && std::any_of(name.begin(), name.end(), is_upper) &&
           std::any_of(name.begin(), name.end(), is_lower);
}

// Both cases of the letters are accepted. Zero is a valid digit, so callers have to test the
// optional itself before they use the value.
std::optional<unsigned> hex_digit(char c) {
    if (is_digit(c)) return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

// The code point of @U+hhhh@ and the length of its digits; nullopt
// without digits or beyond Unicode.
std::optional<std::pair<char32_t, std::size_t>> code_point_of(std::string_view hex) {
    char32_t code_point = 0;
    std::size_t n = 0;
    // Six digits are enough for 10FFFF and cannot overflow char32_t, so one range check after the
    // loop suffices. "2713:ok" gives 0x2713 and the length 4; the rest, from the colon on, is left
    // for the fallback.
    while (n < hex.size() && n < 6) {
        const auto digit = hex_digit(hex[n]);
        if (!digit) break;
        code_point = code_point * 16 + *digit;
        ++n;
    }
    if (n == 0 || code_point > 0x10FFFF) return std::nullopt;
    return std::pair{code_point, n};
}

// Fills in what the entry's kind needs from the argument; nullopt when the
// argument cannot be what the code takes.
std::optional<AtCode> code_of(const AtCodeEntry& entry, std::string_view name, std::string_view argument,
                              const Format& format, std::size_t length) {
    // Copies the row's fixed facts first and parses the argument afterwards. Only the character
    // control can refuse its argument; for the others a missing or unreadable number falls back to
    // 0 or 1.
    AtCode code;
    code.kind = entry.kind;
    code.control = entry.control;
    code.section = entry.section;
    code.file = entry.file;
    code.name = name;
    code.argument = argument;
    code.format = format;
    code.length = length;
    code.entry = &entry;
    switch (entry.control) {
        case Control::gotoxy: {
            const auto comma = argument.find(',');
            // Columns and rows count from 1, so 0 and missing numbers are raised to 1: "10,5" is
            // column 10, row 5, while "10" alone is column 10, row 1.
            code.column = std::max(1U, leading_number(argument));
            code.row = std::max(
                1U, comma == std::string_view::npos ? 0U : leading_number(argument.substr(comma + 1)));
            break;
        }
        case Control::up:
        case Control::down:
        case Control::left:
        case Control::right:
            // Without digits the count is 0; unlike the position above it is not raised to 1, so
            // the caller sees that no number was given.
            code.count = leading_number(argument);
            break;
        case Control::pos:
            // May be 0 when no number was typed; printed treats 0 like column 1.
            code.column = leading_number(argument);
            break;
        case Control::character:
            // An exact row is a named symbol, which carries its own code point. The prefix row is
            // U+, whose code point is read from the argument.
            if (entry.match == Match::exact) {
                code.code_point = entry.code_point;
            } else {
                const auto found = code_point_of(argument);
                // Without a readable code point the whole code is refused, so find_at_code reports
                // none.
                if (!found) return std::nullopt;
                code.code_point = found->first;
                code.argument = argument.substr(found->second);  // the fallbacks, if any
            }
            break;
        default:
            break;
    }
    return code;
}

// A name the expander looks up: modifier, catalogue, text strings.
std::optional<AtCode> expander_code(std::string_view name, std::size_t length) {
    // The modifier has to come off before the search, or an exact row such as USER would not match
    // USER-L20. The typed length goes along because it may become the width.
    const Split split = split_modifier(name, length);
    if (const AtCodeEntry* entry = look_up(catalogue, split.name)) {
        // look_up has already matched this row against the same name, so the second match cannot
        // be empty.
        return code_of(*entry, split.name, *match(*entry, split.name), split.format, length);
    }
    if (!is_text_string_id(split.name)) return std::nullopt;
    // A text string has no row in the catalogue. stand_in recognises it by its null entry and
    // shows the name itself unless the sysop gave it a value.
    AtCode code;
    code.kind = AtKind::value;
    code.name = split.name;
    code.format = split.format;
    code.length = length;
    return code;
}

// The name is taken whole, without a modifier, so the format stays at its defaults. CLEAR stands
// in both tables with different controls: find_at_code meets the one here first, while a centred
// line gets the catalogue's.
std::optional<AtCode> loop_code(std::string_view name, std::size_t length) {
    const AtCodeEntry* entry = look_up(loop_codes, name);
    // The prefix rows accept any argument, spaces included, so a line break has to be ruled out
    // here. Otherwise an @IFSEC: could run on to an @ in a later line.
    if (entry == nullptr || name.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return code_of(*entry, name, *match(*entry, name), {}, length);
}

// --- Stand-ins --------------------------------------------------------------

// The entry that gives a value its stand-in: an alias's code.
const AtCodeEntry& value_source(const AtCodeEntry& entry) {
    // Only a row with neither sample nor stamp and with a key other than its name is followed, for
    // example ALIAS to USER. The step is taken once: an alias must name a row that has a sample or
    // stamp of its own, not another alias.
    if (entry.kind != AtKind::value || !entry.sample.empty() || entry.stamp != Stamp::sample ||
        entry.key.empty() || entry.key == entry.name) {
        return entry;
    }
    const AtCodeEntry* source = look_up(catalogue, entry.key);
    // A key that the catalogue lacks falls back to the alias itself, whose sample is empty, so it
    // prints nothing.
    return source != nullptr ? *source : entry;
}

// A moment split into calendar fields. The defaults are midnight on 1 January 1970, a Thursday,
// which is also what civil(0) returns.
struct Civil {
    std::int64_t year = 1970;
    unsigned month = 1;  // 1-12
    unsigned day = 1;    // 1-31
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    unsigned weekday = 4;  // 0 Sunday
    unsigned yearday = 0;  // 0 the first of January
};

// Seconds since 1970 as the calendar has them, for any 64-bit count.
Civil civil(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division rounds towards zero, so a time before 1970 leaves a negative rest. For -1 the rest
    // becomes 86399 and the day -1, which is 23:59:59 on 31 December 1969.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Civil when;
    when.hour = static_cast<unsigned>(rest / 3600);
    when.minute = static_cast<unsigned>(rest % 3600 / 60);
    when.second = static_cast<unsigned>(rest % 60);
    // Day 0 was a Thursday, number 4. The remainder lies between -6 and 6, and adding 11, which is
    // 4 + 7, keeps the sum positive: day -1 gives 10 % 7 = 3, a Wednesday.
    when.weekday = static_cast<unsigned>((days % 7 + 11) % 7);
    // Days to a date in the proleptic Gregorian calendar, counted in eras of
    // 400 years from 1 March of the year 0.
    const std::int64_t z = days + 719468;
    // Taking off 146096 before dividing a negative number makes the division round down, so
    // day_of_era always lies between 0 and 146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t day_of_era = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era alone: 146096 - 100 + 4 - 1 = 145999, which gives year 399 and not 400.
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    // Months count from March as 0, which puts the leap day at the very end of the year and lets
    // 153 days per five months describe all lengths. For 1 January 1970 day_of_year is 306, and
    // (1530 + 2) / 153 gives 10, January.
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    when.day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    when.month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    // January and February close a year that began in March, so they belong to the next calendar
    // year.
    when.year = year_of_era + era * 400 + (when.month <= 2 ? 1 : 0);
    const bool leap = when.year % 4 == 0 && (when.year % 100 != 0 || when.year % 400 == 0);
    static constexpr std::array<unsigned, 12> days_before{0,   31,  59,  90,  120, 151,
                                                          181, 212, 243, 273, 304, 334};
    // The table holds a common year; the leap day counts from March on. 1 March 2024 is 59 + 1 - 1
    // + 1 = 60, counted from 0.
    when.yearday = days_before[when.month - 1] + when.day - 1 + (leap && when.month > 2 ? 1 : 0);
    return when;
}

// Stops at the ends of the 64-bit range instead of overflowing, which is undefined for signed
// integers. The tests subtract the offset from the limit, because adding it to the clock is the
// very step that could overflow.
std::int64_t local_clock(const Samples& samples) {
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    if (samples.utc_offset > 0 && samples.clock > most - samples.utc_offset) return most;
    if (samples.utc_offset < 0 && samples.clock < least - samples.utc_offset) return least;
    return samples.clock + samples.utc_offset;
}

// Indexed by Civil::weekday, so Sunday has to stay first; months is indexed by the month less one.
// Short names are the first three letters of these.
constexpr std::array<std::string_view, 7> weekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 12> months{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

// Fills up to `digits` but never cuts: 7 becomes "07" with two digits, while 123 stays "123".
std::string padded(unsigned n, std::size_t digits, char fill = '0') {
    std::string text = std::to_string(n);
    if (text.size() < digits) text.insert(0, digits - text.size(), fill);
    return text;
}

// The remainder of a negative year is negative, so 100 is added before the second remainder: -1
// gives 99.
unsigned two_digit_year(std::int64_t year) { return static_cast<unsigned>((year % 100 + 100) % 100); }
// Hours 0 and 12 both show as 12, and 13 as 1.
unsigned hour_of_12(unsigned hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// Gives 8 characters, such as 01/01/70, which is the fixed width of the catalogue's date rows. A
// change of this form needs a change of that width, or stand_in cuts or pads the result.
std::string date_of(const Civil& when) {
    return padded(when.month, 2) + '/' + padded(when.day, 2) + '/' + padded(two_digit_year(when.year), 2);
}

// Gives 8 characters as well, matching the time rows: midnight is "12:00 am" and noon "12:00 pm".
std::string time_of(const Civil& when) {
    return padded(hour_of_12(when.hour), 2) + ':' + padded(when.minute, 2) + (when.hour < 12 ? " am" : " pm");
}

// With a four-digit year this is 24 characters, such as "Thu Jan 01 1970 12:00 am", the fixed
// width of the datetime rows.
std::string datetime_of(const Civil& when) {
    return std::string(weekdays[when.weekday].substr(0, 3)) + ' ' +
           std::string(months[when.month - 1].substr(0, 3)) + ' ' + padded(when.day, 2) + ' ' +
           std::to_string(when.year) + ' ' + time_of(when);
}

// A date format as the C library's, for the specifiers boards use; any
// other is shown as typed. A format cannot hold a space, so \xHH stands for
// a byte.
std::string formatted_date(std::string_view format, const Civil& when) {
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Needs all four characters, as in \x20 for a space. When the two after the x are not hex
        // digits, the backslash falls through and is shown as typed.
        if (c == '\\' && i + 3 < format.size() && format[i + 1] == 'x') {
            const auto high = hex_digit(format[i + 2]);
            const auto low = hex_digit(format[i + 3]);
            if (high && low) {
                out += static_cast<char>(*high * 16 + *low);
                i += 3;
                continue;
            }
        }
        // A % at the very end has no specifier after it and is shown as it stands.
        if (c != '%' || i + 1 == format.size()) {
            out += c;
            continue;
        }
        const char specifier = format[++i];
        switch (specifier) {
            case 'a':
                out += weekdays[when.weekday].substr(0, 3);
                break;
            case 'A':
                out += weekdays[when.weekday];
                break;
            case 'b':
            case 'h':
                out += months[when.month - 1].substr(0, 3);
                break;
            case 'B':
                out += months[when.month - 1];
                break;
            case 'd':
                out += padded(when.day, 2);
                break;
            case 'e':
                out += padded(when.day, 2, ' ');
                break;
            case 'H':
                out += padded(when.hour, 2);
                break;
            case 'I':
                out += padded(hour_of_12(when.hour), 2);
                break;
            case 'j':
                // Civil counts the day of the year from 0, %j from 1, so 1 January prints as 001.
                out += padded(when.yearday + 1, 3);
                break;
            case 'm':
                out += padded(when.month, 2);
                break;
            case 'M':
                out += padded(when.minute, 2);
                break;
            case 'p':
                out += when.hour < 12 ? "AM" : "PM";
                break;
            case 'S':
                out += padded(when.second, 2);
                break;
            case 'y':
                out += padded(two_digit_year(when.year), 2);
                break;
            case 'Y':
                out += std::to_string(when.year);
                break;
            case 'D':
                out += date_of(when);
                break;
            case 'F':
                out += std::to_string(when.year) + '-' + padded(when.month, 2) + '-' + padded(when.day, 2);
                break;
            case 'R':
                out += padded(when.hour, 2) + ':' + padded(when.minute, 2);
                break;
            case 'T':
                out += padded(when.hour, 2) + ':' + padded(when.minute, 2) + ':' + padded(when.second, 2);
                break;
            case '%':
                out += '%';
                break;
            // Both characters are kept, so %Q comes out as %Q.
            default:
                out += '%';
                out += specifier;
                break;
        }
    }
    return out;
}

// Exactly `width` bytes: cut, or padded with spaces on the side `modifier` says.
std::string justified(std::string text, std::size_t width, Modifier modifier) {
    // The cut keeps the left end whatever the modifier, so right-justified text that is too long
    // also loses its last bytes.
    if (text.size() >= width) {
        text.resize(width);
        return text;
    }
    const std::size_t room = width - text.size();
    switch (modifier) {
        case Modifier::right:
            return std::string(room, ' ') + text;
        case Modifier::centre:
            // An odd space goes to the right: "abc" in 6 gets one space before it and two after.
            return std::string(room / 2, ' ') + text + std::string(room - room / 2, ' ');
        default:
            return text + std::string(room, ' ');
    }
}

std::string with_separators(const std::string& text) {
    // The sign is set aside so that it does not count as a digit: -1000 becomes -1,000.
    const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::string_view digits = std::string_view(text).substr(sign);
    // Anything but a whole number passes unchanged, so T leaves a time such as 0:59:00 alone.
    if (!all_digits(digits)) return text;
    std::string out = text.substr(0, sign);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits from itself to the
        // end, except the first. In 1234567 that is before the 2 and the 5, giving 1,234,567.
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The last character gets its space too, so the result is exactly twice as long in bytes.
std::string double_wide(std::string_view text) {
    std::string out;
    for (const char c : text) {
        out += c;
        out += ' ';
    }
    return out;
}

// The modifier's work on a value. Inside a centred line the double width is
// not done.
std::string formatted(std::string text, const Format& format, bool centred) {
    // Separators go in before any width is applied, so the commas count towards it: 1000 with |TL4
    // is cut to "1,00".
    if (format.thousands) text = with_separators(text);
    if (format.upper) {
        // Only a to z change; bytes above 0x7F, such as CP437's accented letters, stay as they
        // are.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; });
    }
    // split_modifier gives L, R and C a width in every case, typed or taken from the code's
    // length. The other modifiers may come without one, and the cases below test for it.
    const std::size_t width = format.width.value_or(0);
    switch (format.modifier) {
        case Modifier::left:
        case Modifier::right:
        case Modifier::centre:
            return justified(std::move(text), width, format.modifier);
        case Modifier::zeros:
            if (format.width) {
                // Cutting first keeps the subtraction below from wrapping around. At most ten
                // zeros are added: "5" becomes "0005" at width 4, but at width 20 it gets only ten
                // zeros.
                if (text.size() > width) text.resize(width);
                text.insert(0, std::min<std::size_t>(width - text.size(), 10), '0');
            }
            return text;
        case Modifier::wide:
            return centred ? text : double_wide(text);
        case Modifier::no_cut:
            return text;
        case Modifier::none:
            break;
    }
    // U with a width pads on the right as well as cutting: |U8 turns Guest into "GUEST" and three
    // spaces. A width without U only cuts, so |8 leaves Guest as it is.
    if (format.width && format.upper) return justified(std::move(text), width, Modifier::left);
    if (format.width && text.size() > width) text.resize(width);
    return text;
}

// The CP437 that shows a character code: the code page's own glyph, else the
// code's fallback (`,hh` or `!hh` a byte, `:text` text), else a question mark.
std::string character_of(const AtCode& code) {
    // Named symbols print the bytes of their row; only the U+ form goes through the code page and
    // the fallbacks.
    if (code.entry != nullptr && code.entry->match == Match::exact) return std::string(code.entry->sample);
    const auto byte = cp437_from_unicode(code.code_point);
    // A byte below 0x20, or 0x7F, may act as a control character instead of showing its glyph, so
    // such a code point goes on to its fallback.
    if (byte && *byte >= 0x20 && *byte != 0x7F) return std::string(1, static_cast<char>(*byte));
    const std::string_view fallback = code.argument;
    // The size is tested before the two digits are read. Characters after them are ignored, and
    // bad digits end in the question mark.
    if (fallback.size() >= 3 && (fallback[0] == ',' || fallback[0] == '!')) {
        const auto high = hex_digit(fallback[1]);
        const auto low = hex_digit(fallback[2]);
        if (high && low) return std::string(1, static_cast<char>(*high * 16 + *low));
    }
    if (fallback.size() > 1 && fallback[0] == ':') return std::string(fallback.substr(1));
    return "?";
}

// What a code prints before any cut at the margin.
std::string printed(const AtCode& code, const Samples& samples, std::size_t column, std::size_t screen_width,
                    bool centred) {
    switch (code.kind) {
        case AtKind::value:
            return formatted(stand_in(code, samples), code.format, centred);
        case AtKind::hot_spot:
            return std::string(code.argument);
        case AtKind::control:
            break;
        default:
            return {};
    }
    // The last column of the screen stays free, as it does for the cut in expand. The test guards
    // the unsigned subtraction when the width is 0.
    const std::size_t last = screen_width > 0 ? screen_width - 1 : 0;
    switch (code.control) {
        case Control::at:
            return formatted("@", code.format, centred);
        case Control::character:
            return formatted(character_of(code), code.format, centred);
        case Control::wide_text:
            return double_wide(code.argument);
        case Control::pos: {
            // The code counts columns from 1, `column` from 0. @POS:20@ at column 5 has the target
            // 19 and prints 14 spaces; at or past the target it prints nothing, since the cursor
            // is not moved back.
            const std::size_t target = code.column > 0 ? code.column - 1 : 0;
            return target > column ? std::string(target - column, ' ') : std::string{};
        }
        case Control::fill: {
            // With |C the fill also leaves as much room on the right as there is on its left. On
            // an 80-column screen from column 10 it stops at 69 and prints 59 bytes; without |C it
            // stops at 79 and prints 69.
            const std::size_t centre_stop = code.format.modifier == Modifier::centre ? column : 0;
            const std::size_t end = last > centre_stop ? last - centre_stop : 0;
            // An empty pattern would keep the loop below from ever ending, and a column at or past
            // the end would make the subtraction wrap.
            if (code.argument.empty() || end <= column) return {};
            std::string out;
            while (out.size() < end - column) out += code.argument;
            // The last repeat may run over the end, so it is cut to the exact length.
            out.resize(end - column);
            return out;
        }
        default:
            return {};
    }
}

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// The span covers a constant of static lifetime, so a caller may keep it for as long as the
// program runs.
std::span<const AtCodeEntry> at_code_catalogue() noexcept { return catalogue; }
std::span<const AtCodeEntry> display_loop_codes() noexcept { return loop_codes; }

std::optional<AtCode> find_at_code(std::string_view from_at) {
    if (from_at.empty() || from_at.front() != '@') return std::nullopt;
    // The limit counts the opening @, so the closing one must be among the next max_at_code_length
    // - 1 characters. A lone @ in running text thus searches no further than that.
    const std::string_view after = from_at.substr(1, max_at_code_length - 1);
    const auto close = after.find('@');
    // Two @ in a row are not a code.
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    const std::string_view name = after.substr(0, close);
    const std::size_t length = close + 2;
    // The loop's codes come before the tests below, which would refuse some of them: 80COLS begins
    // with a digit, and an IFSEC argument may hold spaces.
    if (auto code = loop_code(name, length)) return code;
    if (is_digit(name.front()) || name.find_first_of(" \t\r\n") != std::string_view::npos)
        return std::nullopt;
    if (name.front() == '~' || name.front() == '`') {
        // @~text~keys@: with one part only, that part is both.
        AtCode code;
        code.kind = AtKind::hot_spot;
        code.name = name;
        const std::string_view parts = name.substr(1);
        // For ~text~keys this is "text"; without a second mark find returns npos and substr takes
        // everything. The mark that opens the name is also the one that divides it, so text
        // between ~ marks may hold a backquote.
        code.argument = parts.substr(0, parts.find(name.front()));
        code.length = length;
        return code;
    }
    // The rest of the name is passed on as the argument and not interpreted here; printed gives
    // such a code no text.
    if (name.front() == '!') {
        AtCode code;
        code.kind = AtKind::control;
        code.control = Control::ctrl_a;
        code.name = name;
        code.argument = name.substr(1);
        code.length = length;
        return code;
    }
    return expander_code(name, length);
}

bool add_sample(Samples& samples, std::string_view name_equals_value) {
    // The first = divides, so the value may hold more of them: A=b=c sets A to "b=c". An empty
    // name is refused, an empty value is not, and a repeated name replaces the earlier value.
    const auto equals = name_equals_value.find('=');
    if (equals == std::string_view::npos || equals == 0) return false;
    samples.values.insert_or_assign(std::string(name_equals_value.substr(0, equals)),
                                    std::string(name_equals_value.substr(equals + 1)));
    return true;
}

std::string stand_in(const AtCode& code, const Samples& samples) {
    if (code.kind != AtKind::value) return {};
    // Returns a pointer so that a value the sysop set to nothing differs from one not set: the
    // empty text is used as it is, without falling back to the sample.
    const auto sysops = [&samples](std::string_view name) -> const std::string* {
        if (name.empty()) return nullptr;
        const auto found = samples.values.find(name);
        return found != samples.values.end() ? &found->second : nullptr;
    };
    const std::string* own = sysops(code.name);
    if (code.entry == nullptr) return own != nullptr ? *own : std::string(code.name);
    const AtCodeEntry& source = value_source(*code.entry);
    // The typed name comes first, then the key: ALIAS takes a value given for ALIAS, else one
    // given for USER, and only then the sample of USER.
    if (own == nullptr) own = sysops(code.entry->key);
    std::string text;
    if (own != nullptr) {
        text = *own;
    } else {
        switch (source.stamp) {
            case Stamp::sample:
                text = source.sample;
                break;
            case Stamp::date:
                text = date_of(civil(local_clock(samples)));
                break;
            case Stamp::time:
                text = time_of(civil(local_clock(samples)));
                break;
            case Stamp::datetime:
                text = datetime_of(civil(local_clock(samples)));
                break;
            case Stamp::date_utc:
                text = date_of(civil(samples.clock));
                break;
            case Stamp::time_utc:
                text = time_of(civil(samples.clock));
                break;
            case Stamp::strftime:
                // The format is the part of the name after the colon, so @DATE:%Y@ passes "%Y".
                text = formatted_date(code.argument, civil(local_clock(samples)));
                break;
            case Stamp::strftime_utc:
                text = formatted_date(code.argument, civil(samples.clock));
                break;
            case Stamp::node_status:
                text = "Node " + std::string(code.argument) + ": waiting for a caller";
                break;
        }
    }
    // Applies to a sysop's value too, as the code keeps its place in the layout: DATE given as "1
    // January 2026" is cut to the 8 bytes "1 Januar". The width comes from the source row, so an
    // alias gets it as well.
    if (source.fixed_width != 0) {
        text = justified(std::move(text), source.fixed_width,
                         source.right_justified ? Modifier::right : Modifier::left);
    }
    return text;
}

std::string expand(const AtCode& code, const Samples& samples, std::size_t column, std::size_t screen_width) {
    std::string text = printed(code, samples, column, screen_width, false);
    // Only values, @ itself and characters are cut at the margin. Hot spots and wide text are
    // returned whole, and the fill and position codes work out their own length from the column.
    const bool cut =
        code.kind == AtKind::value ||
        (code.kind == AtKind::control && (code.control == Control::at || code.control == Control::character));
    // Text with a line feed does not stay on one line, so the room left on this one says nothing
    // about it.
    if (!cut || code.format.modifier == Modifier::no_cut || code.format.modifier == Modifier::wide ||
        text.find('\n') != std::string::npos) {
        return text;
    }
    // Keeps the last column free: at column 70 of 80 there is room for 9 bytes, at column 79 for
    // none. The comparison comes first so that the unsigned subtraction cannot wrap.
    const std::size_t room = column + 1 < screen_width ? screen_width - 1 - column : 0;
    if (text.size() > room) text.resize(room);
    return text;
}

// Tells whether the printed length is independent of the value, and so has to follow the rules in
// formatted. A code that is not a value counts as fixed, because no sample changes it.
bool width_is_fixed(const AtCode& code) {
    if (code.kind != AtKind::value) return true;
    const Format& format = code.format;
    if (format.modifier == Modifier::left || format.modifier == Modifier::right ||
        format.modifier == Modifier::centre) {
        return true;
    }
    // A width alone is not enough, since formatted then only cuts and a shorter value stays short;
    // with U it pads as well.
    if (format.width &&
        (format.modifier == Modifier::zeros || (format.modifier == Modifier::none && format.upper))) {
        return true;
    }
    // Without a deciding modifier the row's own width counts, to which stand_in cuts or pads every
    // value: DATE is fixed, USER is not, and a text string has no row at all.
    return code.entry != nullptr && value_source(*code.entry).fixed_width != 0;
}

CentredLine expand_centred_line(std::string_view rest, const Samples& samples) {
    // Without a line break find_first_of returns npos, and the minimum turns that into the end of
    // the text.
    const std::size_t line_end = std::min(rest.find_first_of("\r\n"), rest.size());
    const std::string_view line = rest.substr(0, std::min(line_end, max_centred_line));
    CentredLine centred;
    std::string& out = centred.text;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '\x01') {
            // The byte after a Ctrl-A is copied along with it, so that an @ there is not taken for
            // the start of a code. At the end of the line substr returns just the Ctrl-A, and the
            // step of 2 still ends the loop.
            out += line.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == '@') {
            // The closing @ must be among the next 31 characters. If it is not, or a space comes
            // before it, this @ is copied as ordinary text.
            const std::string_view after = line.substr(i + 1, 31);
            const auto close = after.find('@');
            if (close != std::string_view::npos &&
                after.substr(0, close).find(' ') == std::string_view::npos) {
                const std::size_t length = close + 2;
                // Only the expander is asked here, so codes of the display loop, such as CENTER,
                // are not acted on.
                if (const auto code = expander_code(after.substr(0, close), length)) {
                    const bool prints =
                        code->kind == AtKind::value ||
                        (code->kind == AtKind::control &&
                         (code->control == Control::at || code->control == Control::character ||
                          code->control == Control::wide_text));
                    // The column and width passed here have no effect, because only the position
                    // and fill codes read them and those were left out above. The final true keeps
                    // |W from doubling a value's width, while WIDE: still does.
                    if (prints) out += printed(*code, samples, 0, default_screen_width, true);
                }
                // The code is skipped whether or not it was known or printed anything, so an
                // unknown name between two @ disappears from the line.
                i += length;
                continue;
            }
        }
        out += c;
        ++i;
    }
    while (!out.empty() && is_white_space(out.back())) out.pop_back();
    // Counts the raw bytes used up, for the caller to continue after them; it differs from the
    // text's length wherever a code was expanded or trailing white space dropped.
    centred.length = line.size();
    // The line break is taken only when the whole line was. A line cut at max_centred_line leaves
    // its remainder and its break to the caller. CR LF, CR and LF each count as one break.
    if (line.size() == line_end) {
        if (centred.length < rest.size() && rest[centred.length] == '\r') ++centred.length;
        if (centred.length < rest.size() && rest[centred.length] == '\n') ++centred.length;
    }
    return centred;
}

std::size_t centred_column(std::size_t width, std::size_t screen_width) noexcept {
    // An odd column goes to the right: 11 in 80 starts at column 34, counted from 0. Text as wide
    // as the screen or wider starts at 0, which also keeps the subtraction from wrapping.
    return width < screen_width ? (screen_width - width) / 2 : 0;
}

}  // namespace wug::display
