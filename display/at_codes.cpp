/*
 * Recognises the codes written between two @ signs in display text and makes the CP437 bytes a
 * preview shows for them. find_at_code cuts out the name and tries the loop table, then the
 * special first characters, then the catalogue once the format modifier is off. The AtCode it
 * returns points back at its table entry, which expand uses through printed and stand_in to get a
 * value, shape it and cut it at the margin. Both tables are constants searched by name order, so a
 * new entry must go in its sorted place. Nothing is remembered between calls: clock and overriding
 * texts come in with Samples.
 */
#include "display/at_codes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <limits>
#include <system_error>
#include <utility>

#include "display/cp437_from_unicode.h"

namespace wug::display {
namespace {

// A value with a ready text. The key is the entry's own name, which tells value_source to stop
// here and not look further. A fixed_width of 0 leaves the text as long as it is; otherwise
// stand_in cuts or pads it, so "1 " with width 4 comes out as "1" and three spaces.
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
    // The text is computed in stand_in from the stamp, not stored. Prefix entries here take their
    // text from the argument, so one fixed width could not suit them and they are listed with 0.
    AtCodeEntry entry;
    entry.name = name;
    entry.match = match;
    entry.kind = AtKind::value;
    entry.key = match == Match::exact ? name : std::string_view{};
    entry.stamp = stamp;
    entry.fixed_width = fixed_width;
    return entry;
}

// The sample is printed whatever follows the prefix. As no key is set, a text in Samples::values
// replaces it only when it is stored under the whole typed name, argument included; one stored for
// the name without the colon has no effect on this entry.
constexpr AtCodeEntry prefix_value(std::string_view name, std::string_view sample) {
    AtCodeEntry entry;
    entry.name = name;
    entry.match = Match::prefix;
    entry.kind = AtKind::value;
    entry.sample = sample;
    return entry;
}

constexpr AtCodeEntry control(std::string_view name, Control what, Match match = Match::exact) {
    AtCodeEntry entry;
    entry.name = name;
    entry.match = match;
    entry.kind = AtKind::control;
    entry.control = what;
    return entry;
}

// An exact character code prints its cp437 text as it stands, and character_of does not look at
// the code point at all in that case. The text may be longer than one byte, as for ELLIPSIS, which
// becomes three dots. The code point is carried along for callers that want the real character.
constexpr AtCodeEntry symbol(std::string_view name, char32_t code_point, std::string_view cp437) {
    AtCodeEntry entry = control(name, Control::character);
    entry.code_point = code_point;
    entry.sample = cp437;
    return entry;
}

constexpr AtCodeEntry other(std::string_view name, AtKind kind, Match match = Match::exact) {
    AtCodeEntry entry;
    entry.name = name;
    entry.match = match;
    entry.kind = kind;
    return entry;
}

// The kind makes printed return an empty text, while the effect is still handed on in
// AtCode::control. A caller can thus act on BEEP or RAINBOW although nothing appears in the
// preview.
constexpr AtCodeEntry invisible(std::string_view name, Match match = Match::exact,
                                Control effect = Control::none) {
    AtCodeEntry entry = other(name, AtKind::invisible, match);
    entry.control = effect;
    return entry;
}

// Like an invisible code this prints nothing, but the separate kind lets a caller tell codes that
// would start something, or end the call, from those that merely leave no mark.
constexpr AtCodeEntry runs(std::string_view name, Match match = Match::exact,
                           Control effect = Control::none) {
    AtCodeEntry entry = other(name, AtKind::runs, match);
    entry.control = effect;
    return entry;
}

constexpr AtCodeEntry section(std::string_view name, Section which, Match match = Match::exact) {
    AtCodeEntry entry = other(name, AtKind::section, match);
    entry.section = which;
    return entry;
}

// These match as a prefix, so the argument is what follows the colon. Nothing is opened or read
// here: printed gives an empty text for this kind and the caller decides what to do with the
// argument.
constexpr AtCodeEntry file(std::string_view name, FileCode how) {
    AtCodeEntry entry = other(name, AtKind::file, Match::prefix);
    entry.file = how;
    return entry;
}

// Has an effect only together with a fixed width, as stand_in looks at it when it pads. " 1" with
// width 4 becomes three spaces and a 1, where the default side would leave the spaces after it.
constexpr AtCodeEntry right_justified(AtCodeEntry entry) {
    entry.right_justified = true;
    return entry;
}

// A name the BBS shows as typed in a display file.
constexpr AtCodeEntry as_typed(std::string_view name, Match match = Match::exact) {
    // Finding such an entry makes expander_code answer that there is no code, so the @ signs and
    // the name stay in the text. The entry still appears in the list at_code_catalogue returns,
    // where the name can be told from one that is unknown.
    AtCodeEntry entry = other(name, AtKind::value, match);
    entry.as_typed = true;
    return entry;
}

// A duration of `seconds` printed in the format `unit` names; see AtCodeEntry.
constexpr AtCodeEntry duration(std::string_view name, std::int64_t seconds, char unit) {
    // The unit is used when the argument names no other format. A lower-case h is not among the
    // letters stand_in accepts from an argument; it selects the default branch of duration_text,
    // so 3540 seconds print as 0:59:00.
    AtCodeEntry entry = made(name, Stamp::duration);
    entry.amount = seconds;
    entry.unit = unit;
    return entry;
}

// A duration the BBS counts in minutes, and prints so by default.
constexpr AtCodeEntry minutes(std::string_view name, std::int64_t count) {
    // The count is stored in seconds so that the other formats work on it too. 999 minutes are
    // 59940 seconds: the unit M divides back to 999, and an argument of T gives 16:39.
    return duration(name, count * 60, 'M');
}

// The amount is kept as a plain count and scaled when it is printed. 10485760 with the unit V
// gives 10.0M, while an argument of B on the same code gives the full number.
constexpr AtCodeEntry bytes(std::string_view name, std::int64_t count, char unit) {
    AtCodeEntry entry = made(name, Stamp::bytes);
    entry.amount = count;
    entry.unit = unit;
    return entry;
}

constexpr Match prefix = Match::prefix;

// The stand-ins are what a small board would print: a sysop previewing a
// menu sees where each value goes and about how wide it is. Durations,
// credits and byte counts are amounts, printed in the BBS's formats; the
// time limits are the BBS's own defaults (999 minutes). The dates are in
// the numeric form, as wide as the BBS's other form (`Jan03'27`).
constexpr auto catalogue = std::to_array<AtCodeEntry>({
    bytes("ACCBAL", 1000, 'B'),
    alias("ACCBAL:", "ACCBAL", prefix),
    value("ADDR1", "1 Main Street"),
    alias("ADDR2", "FROM"),
    value("AGE", "34"),
    value("ALERTS", "On"),
    alias("ALIAS", "USER"),
    alias("AN", "ANODES"),
    value("ANFSCAN", "Off"),
    alias("ANODE", "ANODES"),
    value("ANODES", "1"),
    value("ANSI", "On"),
    value("ASCII", "Off"),
    value("ASKNSCAN", "Off"),
    value("ASKSSCAN", "Off"),
    control("AT", Control::at),
    value("AUTODEL", "unlimited"),
    value("AUTOHANG", "Off"),
    value("AUTOLOGON", "Off"),
    invisible("AUTOMORE"),
    value("AUTOTERM", "On"),
    value("BAUD", "30000"),
    value("BBS", "Example BBS"),
    value("BDATE", "07/04/90", 8),
    made("BDATE:", Stamp::strftime, 0, prefix),
    value("BDATEFMT", "MM/DD/YYYY", 10),
    invisible("BEEP", Match::exact, Control::bell),
    invisible("BELL", Match::exact, Control::bell),
    value("BIRTH", "07/04/1990"),
    made("BIRTH:", Stamp::strftime, 0, prefix),
    alias("BIRTHFMT", "BDATEFMT"),
    alias("BOARDNAME", "BBS"),
    alias("BPS", "BAUD"),
    invisible("BPS:", prefix),
    bytes("BTODAY", 0, 'B'),
    alias("BTODAY:", "BTODAY", prefix),
    value("BUILD_DATE", "Jan  3 2027", 11),
    value("BUILD_TIME", "15:02:21", 8),
    value("BYTELIMIT", "0"),
    value("BYTESLEFT", "1000"),
    alias("CALLID", "IP"),
    value("CALLS", "12"),
    alias("CARRIER", "CONN"),
    bytes("CDTLEFT", 10485760, 'V'),
    alias("CDTLEFT:", "CDTLEFT", prefix),
    bytes("CDTPERD", 0, 'B'),
    alias("CDTPERD:", "CDTPERD", prefix),
    bytes("CDTUSED", 0, 'B'),
    alias("CDTUSED:", "CDTUSED", prefix),
    value("CHARSET", "CP437"),
    symbol("CHECKMARK", U'\u2713', "\xFB"),
    alias("CID", "IP"),
    value("CITY", "Anytown"),
    control("CLEAR", Control::cls),
    invisible("CLEAR_HOT"),
    value("CLOCK", "782061"),
    control("CLR2EOL", Control::clear_to_end_of_line),
    control("CLR2EOS", Control::clear_to_end_of_screen),
    control("CLREOL", Control::clear_to_end_of_line),
    control("CLRLINE", Control::clear_line),
    control("CLS", Control::cls),
    value("COLOR", "On"),
    value("COLS", "80"),
    alias("COMPANY", "REALNAME"),
    value("COMPILER", "GCC 12.2.0"),
    file("CONDMENU:", FileCode::cond_menu),
    value("CONF", "Main General"),
    alias("CONFNAME", "CONF"),
    value("CONFNUM", "1 1"),
    value("CONN", "Telnet"),
    alias("CONNECT", "CONN"),
    invisible("CONTINUE"),
    symbol("COPY", U'\u00A9', "(C)"),
    value("COPYRIGHT", "Copyright 2026 Example"),
    value("CPS", "10000"),
    alias("CPU", "HOST"),
    bytes("CREDITS", 1000, 'B'),
    alias("CREDITS:", "CREDITS", prefix),
    control("CRLF", Control::crlf),
    as_typed("CURMSGNUM"),
    alias("DATA", "DATAPHONE"),
    value("DATAPHONE", "555-555-0101"),
    made("DATE", Stamp::date, 8),
    made("DATE:", Stamp::strftime, 0, prefix),
    value("DATEFMT", "MM/DD/YY", 8),
    made("DATETIME", Stamp::datetime, 24),
    made("DATETIMEZONE", Stamp::datetime_zone),
    made("DATETIME_UTC", Stamp::datetime_utc, 24),
    made("DATE_UTC", Stamp::date_utc, 8),
    value("DAYBYTES", "0"),
    value("DCP", "0"),
    symbol("DEGREE_C", U'\u2103',
           "\xF8"
           "C"),
    symbol("DEGREE_F", U'\u2109',
           "\xF8"
           "F"),
    invisible("DELAY:", prefix),
    value("DIR", "Uploads"),
    value("DIRL", "Uploads"),
    value("DIRV", "uploads"),
    value("DIRVPATH", "main/uploads/"),
    value("DL", "1 ", 4),
    bytes("DLB", 0, 'B'),
    alias("DLB:", "DLB", prefix),
    value("DLBYTES", "0"),
    value("DLFILES", "0"),
    value("DLKLIMIT", "0"),
    value("DN", "1"),
    control("DOWN:", Control::down, prefix),
    value("DOWNK", "0"),
    value("DOWNS", "0"),
    right_justified(value("DR", " 1", 4)),
    value("DTODAY", "0"),
    value("EDITOR", "None"),
    symbol("ELLIPSIS", U'\u2026', "..."),
    value("EMAILADDR", "Guest@bbs.example.com"),
    value("EMAILS", "0"),
    invisible("ENTER"),
    value("ETODAY", "0"),
    value("EVENT", "<none>"),
    value("EXDATE", "never"),
    runs("EXEC:", prefix),
    runs("EXEC_XTRN:", prefix),
    alias("EXPDATE", "EXDATE"),
    made("EXPDATE:", Stamp::strftime, 0, prefix),
    value("EXPDAYS", "30"),
    value("EXPERT", "Off"),
    value("FBACKS", "0"),
    bytes("FBYTES", 0, 'B'),
    alias("FBYTES:", "FBYTES", prefix),
    bytes("FCOST", 0, 'B'),
    alias("FCOST:", "FCOST", prefix),
    value("FFILES", "0"),
    value("FIDOADDR", "1:234/567"),
    value("FIDOAREA", "GENERAL"),
    value("FIDOORIGIN", "Example BBS - bbs.example.com"),
    value("FILEBYTES", "0"),
    prefix_value("FILEBYTES:", "0"),
    value("FILEDESC", "Off"),
    value("FILEFLAG", "On"),
    value("FILEGB", "0.0"),
    prefix_value("FILEGB:", "0.0"),
    value("FILEKB", "0.0"),
    prefix_value("FILEKB:", "0.0"),
    value("FILEMB", "0.0"),
    prefix_value("FILEMB:", "0.0"),
    value("FILES", "0"),
    prefix_value("FILES:", "0"),
    value("FILESIZE", "0"),
    prefix_value("FILESIZE:", "0"),
    value("FILETYPES", "None"),
    as_typed("FILE_AREA"),
    as_typed("FILE_AREA_DESC"),
    as_typed("FILE_AUTHOR"),
    as_typed("FILE_BYTES"),
    as_typed("FILE_BYTES:", prefix),
    as_typed("FILE_COST"),
    as_typed("FILE_CRC32"),
    as_typed("FILE_CREDITS"),
    as_typed("FILE_CREDITS:", prefix),
    as_typed("FILE_DATE"),
    as_typed("FILE_DATE_DLED"),
    as_typed("FILE_DATE_ULED"),
    as_typed("FILE_DESC"),
    as_typed("FILE_DIR"),
    as_typed("FILE_DIR_CODE"),
    as_typed("FILE_DIR_DESC"),
    as_typed("FILE_DIR_NUM"),
    as_typed("FILE_FTP_PATH"),
    as_typed("FILE_GROUP"),
    as_typed("FILE_LIB"),
    as_typed("FILE_LIB_DESC"),
    as_typed("FILE_LIB_NUM"),
    as_typed("FILE_MD5"),
    value("FILE_NAME", "EXAMPLE.QWK"),
    as_typed("FILE_SHA1"),
    as_typed("FILE_SIZE"),
    as_typed("FILE_TAGS"),
    as_typed("FILE_TIME"),
    as_typed("FILE_TIMES_DLED"),
    as_typed("FILE_TIME_DLED"),
    as_typed("FILE_TIME_TO_DL"),
    as_typed("FILE_TIME_TO_DL:", prefix),
    as_typed("FILE_TIME_ULED"),
    as_typed("FILE_UPLOADER"),
    alias("FILE_WEB_PATH", "FILE_NAME"),
    control("FILL:", Control::fill, prefix),
    value("FIRST", "Guest"),
    made("FIRSTDATEON", Stamp::date, 8),
    made("FIRSTON", Stamp::datetime, 24),
    made("FIRSTON:", Stamp::strftime, 0, prefix),
    value("FIRSTREAL", "Guest"),
    made("FIRSTTIMEON", Stamp::time, 8),
    value("FREE", "FREE"),
    bytes("FREECDT", 0, 'B'),
    alias("FREECDT:", "FREECDT", prefix),
    value("FREESPACE", "85148786688"),
    value("FREESPACEG", "0"),
    value("FREESPACEK", "83152896"),
    value("FREESPACEM", "77824"),
    value("FREESPACET", "0"),
    value("FROM", "Anytown, USA"),
    minutes("FTIME", 0),
    alias("FTIME:", "FTIME", prefix),
    value("FULL_VER", "3.22a"),
    value("FWD", "Off"),
    value("GENDER", "?"),
    value("GENDERS", "MFX"),
    invisible("GETDIM"),
    invisible("GETKEY"),
    value("GIT_BRANCH", "master"),
    value("GIT_DATE", "Jan 03 2027 15:02", 17),
    value("GIT_HASH", "9e7bbc3092"),
    value("GL", "1 ", 4),
    value("GN", "1"),
    control("GOTOXY:", Control::gotoxy, prefix),
    right_justified(value("GR", " 1", 4)),
    value("GRP", "Main"),
    value("GRPL", "Main"),
    value("HANDLE", "Guest"),
    runs("HANGUP", Match::exact, Control::hang_up),
    control("HOME", Control::home),
    alias("HOMEPHONE", "PHONE"),
    value("HOST", "client.example.com"),
    value("HOSTNAME", "bbs.example.com"),
    invisible("HOT"),
    invisible("HOT:", prefix),
    value("HOTKEYS", "On"),
    made("ICE", Stamp::ice),
    alias("ID", "QWKID"),
    file("INCLUDE:", FileCode::include),
    value("INETADDR", "bbs.example.com"),
    value("IP", "192.0.2.1"),
    runs("JS:", prefix),
    as_typed("JS_VER"),
    value("KBLEFT", "1"),
    value("KBLIMIT", "0"),
    value("KTODAY", "0"),
    value("LANG", "English"),
    value("LAST", "Guest"),
    value("LASTCALL", "never"),
    made("LASTCALL:", Stamp::strftime, 0, prefix),
    value("LASTCALLERNODE", "Guest"),
    value("LASTCALLERSYSTEM", "Guest"),
    made("LASTDATEON", Stamp::date, 8),
    value("LASTIP", "192.0.2.1"),
    value("LASTNEW", "never"),
    made("LASTNEW:", Stamp::strftime, 0, prefix),
    made("LASTON", Stamp::datetime, 24),
    made("LASTON:", Stamp::strftime, 0, prefix),
    value("LASTREAL", "Caller"),
    made("LASTTIMEON", Stamp::time, 8),
    alias("LEFT", "MINLEFT"),
    control("LEFT:", Control::left, prefix),
    value("LIB", "Main"),
    value("LIBL", "Main"),
    value("LL", "1 ", 4),
    value("LN", "1"),
    value("LOCAL-IP", "192.0.2.10"),
    value("LOCATION", "Anytown, USA"),
    runs("LOGOFF"),
    right_justified(value("LR", " 1", 4)),
    value("LTODAY", "1"),
    value("MAILP", "0"),
    alias("MAILP#", "MAILP", prefix),
    alias("MAILP:", "MAILP", prefix),
    value("MAILR", "0"),
    alias("MAILR#", "MAILR", prefix),
    alias("MAILR:", "MAILR", prefix),
    value("MAILU", "0"),
    alias("MAILU#", "MAILU", prefix),
    alias("MAILU:", "MAILU", prefix),
    value("MAILW", "0"),
    alias("MAILW#", "MAILW", prefix),
    alias("MAILW:", "MAILW", prefix),
    value("MAXCALLS", "10"),
    value("MAXDK", "0"),
    value("MAXDL", "unlimited"),
    value("MAXFILES", "unlimited"),
    value("MAXLINES", "90"),
    value("MAXMAILS", "90"),
    value("MAXMSGS", "0"),
    value("MAXPOSTS", "90"),
    minutes("MBANKED", 0),
    alias("MBANKED:", "MBANKED", prefix),
    alias("MEMO", "PWDATE"),
    alias("MEMO1", "ADDR1"),
    alias("MEMO2", "REALNAME"),
    file("MENU:", FileCode::menu),
    minutes("MEXTRA", 0),
    alias("MEXTRA:", "MEXTRA", prefix),
    value("MINLEFT", "60"),
    value("MINSPACE", "100M"),
    invisible("MNE:", prefix),
    invisible("MORE"),
    value("MOUSE", "Off"),
    minutes("MPERC", 999),
    alias("MPERC:", "MPERC", prefix),
    minutes("MPERD", 999),
    alias("MPERD:", "MPERD", prefix),
    value("MSGCLS", "Off"),
    value("MSGLEFT", "0"),
    value("MSGREAD", "0"),
    value("MSGREPLY", "A"),
    value("MSGREREAD", "R"),
    value("MSGS", "0"),
    value("MSGSLEFT", "0"),
    as_typed("MSG_AGE"),
    as_typed("MSG_ATTR"),
    as_typed("MSG_AUXATTR"),
    as_typed("MSG_CC"),
    as_typed("MSG_DATE"),
    as_typed("MSG_DATE_UTC"),
    invisible("MSG_DOWNVOTED"),
    as_typed("MSG_DOWNVOTES"),
    as_typed("MSG_FROM"),
    as_typed("MSG_FROM_EXT"),
    as_typed("MSG_FROM_FIRST"),
    as_typed("MSG_FROM_NAME"),
    as_typed("MSG_FROM_NET"),
    as_typed("MSG_FROM_NETTYPE"),
    as_typed("MSG_ID"),
    as_typed("MSG_IMP_DATE"),
    as_typed("MSG_IMP_TIMEZONE"),
    value("MSG_LIB", "SMBLIB 3.21"),
    as_typed("MSG_NETATTR"),
    as_typed("MSG_NUM"),
    as_typed("MSG_REPLY_ID"),
    as_typed("MSG_SCORE"),
    as_typed("MSG_SUBJECT"),
    as_typed("MSG_SUMMARY"),
    as_typed("MSG_TAGS"),
    as_typed("MSG_THREAD_BACK"),
    as_typed("MSG_THREAD_FIRST"),
    as_typed("MSG_THREAD_ID"),
    as_typed("MSG_THREAD_NEXT"),
    as_typed("MSG_TIMEZONE"),
    as_typed("MSG_TO"),
    as_typed("MSG_TOTAL_VOTES"),
    as_typed("MSG_TO_EXT"),
    as_typed("MSG_TO_FIRST"),
    as_typed("MSG_TO_NAME"),
    as_typed("MSG_TO_NET"),
    as_typed("MSG_TO_NETTYPE"),
    invisible("MSG_UPVOTED"),
    as_typed("MSG_UPVOTES"),
    invisible("MSG_VOTED"),
    minutes("MTODAY", 1),
    alias("MTODAY:", "MTODAY", prefix),
    minutes("MTOTAL", 1),
    alias("MTOTAL:", "MTOTAL", prefix),
    alias("NAME", "USER"),
    value("NETMAIL", "guest@example.com"),
    value("NEWFILES", "0"),
    value("NEWFILETIME", "never"),
    value("NEWMSGS", "0"),
    value("NEWSGROUP", "local.general"),
    alias("NN", "NODE"),
    invisible("NOACCESS"),
    value("NOCHAR", "N"),
    value("NODE", "1"),
    made("NODE", Stamp::node_status, 0, Match::prefix_digits),
    alias("NODE_USER", "USER"),
    invisible("NOPAUSE"),
    value("NOTE", "New caller"),
    value("NUMCALLS", "0"),
    value("NUMDIR", "1 1"),
    alias("NUMTIMESON", "CALLS"),
    value("OK", "OK"),
    value("ON", "0"),
    alias("ONODE", "ONODES"),
    value("ONODES", "1"),
    prefix_value("ONOFF:", "On"),
    invisible("OPTEXT"),
    value("OS_CPU", "x86_64"),
    value("OS_VER", "Linux"),
    value("PAGER", "On"),
    invisible("PAUSE"),
    value("PAUSESPIN", "On"),
    value("PCR", "0"),
    invisible("PETGRFX"),
    value("PETSCII", "Off"),
    value("PHONE", "555-555-0100"),
    value("PLATFORM", "Linux"),
    invisible("POFF"),
    invisible("PON"),
    control("POPXY", Control::pop_xy),
    control("POS:", Control::pos, prefix),
    invisible("PREVON"),
    value("PRODESC", "None"),
    value("PROLTR", "Z"),
    invisible("PROP:", prefix),
    alias("PROT", "PROLTR"),
    value("PROTNAME", "None"),
    alias("PROTOCOL", "PROTNAME"),
    value("PSTAT", "Off"),
    value("PTODAY", "0"),
    control("PUSHXY", Control::push_xy),
    value("PWAGE", "30"),
    made("PWDATE", Stamp::date, 8),
    made("PWDATE:", Stamp::strftime, 0, prefix),
    value("PWDAYS", "unlimited"),
    invisible("QUESTION"),
    value("QUIET", "Off"),
    value("QUITCHAR", "Q"),
    value("QWKID", "EXAMPLE"),
    value("QWKNAME", "Mail"),
    value("QWKTAG", "Mail"),
    invisible("RAINBOW", Match::exact, Control::rainbow),
    invisible("RAINBOW:", prefix),
    value("RAWIO", "Off"),
    alias("REAL", "FIRSTREAL"),
    value("REALNAME", "Guest Caller"),
    symbol("REGISTERED", U'\u00AE', "(R)"),
    value("REMSUBS", "On"),
    invisible("RESETPAUSE"),
    value("REV", "a"),
    control("RIGHT:", Control::right, prefix),
    value("RIP", "Off"),
    value("ROWS", "24"),
    value("SEC", "50"),
    alias("SECURITY", "SEC"),
    value("SERVED", "1"),
    runs("SETSTR:", prefix, Control::set_string),
    alias("SEX", "GENDER"),
    value("SHELL", "Classic"),
    section("SHOW", Section::show),
    section("SHOW:", Section::show, prefix),
    made("SINCE", Stamp::date, 8),
    made("SINCE:", Stamp::strftime, 0, prefix),
    value("SL", "1 ", 4),
    value("SMB_AREA", "General"),
    value("SMB_AREA_DESC", "General Discussion"),
    value("SMB_CURMSG", "1"),
    value("SMB_GROUP", "Main"),
    value("SMB_GROUP_DESC", "Main Group"),
    value("SMB_GROUP_NUM", "1"),
    value("SMB_LAST_MSG", "0"),
    value("SMB_MAX_AGE", "0"),
    value("SMB_MAX_CRCS", "0"),
    value("SMB_MAX_MSGS", "0"),
    value("SMB_MSGS", "0"),
    value("SMB_SUB", "General"),
    value("SMB_SUB_CODE", "MAIN_GENERAL"),
    value("SMB_SUB_DESC", "General Discussion"),
    value("SMB_SUB_NUM", "1"),
    value("SMB_TOTAL_MSGS", "0"),
    value("SN", "1"),
    value("SOCKET_LIB", "GLIBC 2.36"),
    symbol("SOUNDCOPY", U'\u2117', "(P)"),
    value("SPAMW", "0"),
    alias("SPAMW#", "SPAMW", prefix),
    alias("SPAMW:", "SPAMW", prefix),
    value("SPIN", "Off"),
    value("SPLITP", "Off"),
    right_justified(value("SR", " 1", 4)),
    value("STATE", "USA"),
    invisible("STATS.", prefix),
    bytes("STATS.DLB", 0, 'B'),
    alias("STATS.DLB:", "STATS.DLB", prefix),
    value("STATS.DLS", "0"),
    value("STATS.ETODAY", "0"),
    value("STATS.FTODAY", "0"),
    value("STATS.LOGONS", "0"),
    value("STATS.LTODAY", "0"),
    value("STATS.NUSERS", "0"),
    value("STATS.PTODAY", "0"),
    minutes("STATS.TIMEON", 0),
    alias("STATS.TIMEON:", "STATS.TIMEON", prefix),
    minutes("STATS.TTODAY", 0),
    alias("STATS.TTODAY:", "STATS.TTODAY", prefix),
    bytes("STATS.ULB", 0, 'B'),
    alias("STATS.ULB:", "STATS.ULB", prefix),
    value("STATS.ULS", "0"),
    value("STR", "Guest"),
    invisible("STRVAR:", prefix),
    value("SUB", "General"),
    value("SUBL", "General"),
    value("SWAPDEL", "Off"),
    value("SYSAVAIL", "Available"),
    value("SYSAVAILYN", "Yes"),
    alias("SYSDATE", "DATE"),
    value("SYSOP", "The Sysop"),
    alias("SYSTIME", "TIME"),
    duration("TBANKED", 0, 'T'),
    alias("TBANKED:", "TBANKED", prefix),
    value("TCALLS", "100"),
    value("TERM", "ANSI"),
    value("TERMCOLS", "Auto 80 columns"),
    value("TERMROWS", "Auto 24 rows"),
    made("TERMTYPE", Stamp::terminal_type),
    prefix_value("TEXT:", "text"),
    duration("TEXTRA", 0, 'T'),
    alias("TEXTRA:", "TEXTRA", prefix),
    value("TFILE", "10"),
    made("TIME", Stamp::time, 8),
    made("TIME:", Stamp::strftime, 0, prefix),
    alias("TIMELEFT", "MINLEFT"),
    minutes("TIMELIMIT", 999),
    alias("TIMELIMIT:", "TIMELIMIT", prefix),
    minutes("TIMEON", 1),
    alias("TIMEON:", "TIMEON", prefix),
    value("TIMER", "783.694290"),
    value("TIMEUSED", "1"),
    value("TIMEZONE", "UTC"),
    made("TIME_UTC", Stamp::time_utc, 8),
    minutes("TLAST", 1),
    alias("TLAST:", "TLAST", prefix),
    duration("TLEFT", 3540, 'h'),
    alias("TLEFT:", "TLEFT", prefix),
    value("TMP", "zip"),
    value("TMSG", "100"),
    alias("TN", "TNODES"),
    alias("TNODE", "TNODES"),
    value("TNODES", "4"),
    minutes("TOTALTIME", 1),
    alias("TOTALTIME:", "TOTALTIME", prefix),
    duration("TPERC", 999 * 60, 'T'),
    alias("TPERC:", "TPERC", prefix),
    duration("TPERD", 999 * 60, 'T'),
    alias("TPERD:", "TPERD", prefix),
    symbol("TRADEMARK", U'\u2122', "(TM)"),
    duration("TTODAY", 60, 'T'),
    alias("TTODAY:", "TTODAY", prefix),
    duration("TTOTAL", 60, 'T'),
    alias("TTOTAL:", "TTOTAL", prefix),
    duration("TUSED", 60, 'h'),
    alias("TUSED:", "TUSED", prefix),
    value("TUSER", "2"),
    file("TYPE:", FileCode::type),
    control("U+", Control::character, prefix),
    value("UCP", "0"),
    value("UDFR", "0"),
    value("UDR", "0"),
    alias("UN", "USERNUM"),
    value("UNKNOWN_USER", "UNKNOWN USER"),
    control("UP:", Control::up, prefix),
    value("UPAUSE", "Off"),
    bytes("UPB", 0, 'B'),
    alias("UPB:", "UPB", prefix),
    value("UPBYTES", "0"),
    value("UPFILES", "0"),
    value("UPK", "0"),
    value("UPS", "0"),
    duration("UPTIME", 3740, 'C'),
    alias("UPTIME:", "UPTIME", prefix),
    value("USEDCDT", "0"),
    value("USER", "Guest"),
    alias("USERID", "USERNUM"),
    value("USERNUM", "2"),
    made("UTC:", Stamp::strftime_utc, 0, prefix),
    value("UTF8", "Off"),
    value("VER", "3.22"),
    value("VER_NOTICE", "Synchronet BBS for Linux Version 3.22"),
    invisible("WAIT:", prefix),
    value("WHO", "Node 1: Guest at the main menu"),
    control("WIDE:", Control::wide_text, prefix),
    value("YESCHAR", "Y"),
    prefix_value("YESNO:", "Yes"),
    value("ZIP", "12345"),
});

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

constexpr bool by_name(const AtCodeEntry& a, const AtCodeEntry& b) { return a.name < b.name; }
// equal_range and the prefix tables depend on this order, so an entry in the wrong place stops the
// build instead of making a code unfindable. Equal names pass the check, and that is needed: NODE
// stands twice, once as an exact name and once for NODE followed by digits.
static_assert(std::is_sorted(catalogue.begin(), catalogue.end(), by_name));
static_assert(std::is_sorted(loop_codes.begin(), loop_codes.end(), by_name));

// The entries a longer name may start with, as indices into their table:
// by first letter, then the longest first, then in the table's order, so
// that a name looks for the longest one it starts with among those of its
// own first letter alone.
template <std::size_t Size>
constexpr std::size_t count_prefixes(const std::array<AtCodeEntry, Size>& table) {
    // This condition must stay the same as the one in prefix_order, since the count becomes the
    // size of that array. Too small a count would make at() fail during compilation; too large a
    // one would leave zeros behind, which would be read as index 0 of the table.
    return static_cast<std::size_t>(std::count_if(table.begin(), table.end(), [](const AtCodeEntry& entry) {
        return entry.match != Match::exact && !entry.name.empty();
    }));
}

constexpr unsigned char first_letter(std::string_view name) {
    // Unsigned, so that a byte above 127 in a typed name compares greater than the letters, just
    // as it does in the order of the string views. An empty name gives 0, which sorts before them.
    return name.empty() ? 0 : static_cast<unsigned char>(name.front());
}

template <std::size_t Count, std::size_t Size>
constexpr std::array<std::uint16_t, Count> prefix_order(const std::array<AtCodeEntry, Size>& table) {
    std::array<std::uint16_t, Count> order{};
    std::size_t next = 0;
    for (std::size_t i = 0; i < Size; ++i) {
        // An empty prefix is left out because each name starts with it, so it would match whatever
        // was typed.
        if (table[i].match != Match::exact && !table[i].name.empty())
            order.at(next++) = static_cast<std::uint16_t>(i);
    }
    std::sort(order.begin(), order.end(), [&table](std::uint16_t a, std::uint16_t b) {
        const std::string_view x = table[a].name;
        const std::string_view y = table[b].name;
        if (first_letter(x) != first_letter(y)) return first_letter(x) < first_letter(y);
        // The longer name goes first so that look_up can stop at its first hit. STATS.DLB: has to
        // be tried before STATS. or the byte count would be taken for the invisible catch-all
        // entry.
        if (x.size() != y.size()) return x.size() > y.size();
        // Names of one letter and one length, such as IFSEC: and IFSEC=, keep the order of the
        // table. std::sort is not stable, so without this tie-break their order would be
        // unspecified.
        return a < b;
    });
    return order;
}

// The prefix tables store positions in 16 bits. This makes sure that the cast in prefix_order
// cannot drop a part of an index when the tables grow.
static_assert(catalogue.size() <= 0xFFFF && loop_codes.size() <= 0xFFFF);
constexpr auto catalogue_prefixes = prefix_order<count_prefixes(catalogue)>(catalogue);
constexpr auto loop_code_prefixes = prefix_order<count_prefixes(loop_codes)>(loop_codes);

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_lower(char c) { return c >= 'a' && c <= 'z'; }

// An empty text counts as no digits. Because of that NODE alone does not match its digits entry,
// LINEDELAY: with nothing after it is not taken for a delay, and with_separators leaves an empty
// text or a lone minus sign as it is.
bool all_digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_digit);
}

// The number the digits at the start of `text` make, capped; 0 without any.
unsigned leading_number(std::string_view text) {
    unsigned n = 0;
    for (const char c : text) {
        if (!is_digit(c)) break;
        // The cap is applied at each digit, not once at the end, so the number cannot grow with
        // the length of the input and wrap round. Reading stops at the first other character: of
        // "5,3" it gives 5, and of ",3" it gives 0.
        n = std::min(max_at_code_number, n * 10 + static_cast<unsigned>(c - '0'));
    }
    return n;
}

// What an entry makes of `name`: its argument, or nullopt when it does not match.
std::optional<std::string_view> match(const AtCodeEntry& entry, std::string_view name) {
    // An empty argument and no match are different answers. DATE: with nothing after the colon
    // matches and gives an empty view, as an exact name does, while nullopt means the entry does
    // not fit. Callers that got the entry from look_up dereference the result directly, because
    // look_up returns only entries that match.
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

// equal_range compares in both directions, entry with name and name with entry, so both forms are
// needed. They must agree with by_name, the order the tables were checked against.
struct ByName {
    bool operator()(const AtCodeEntry& entry, std::string_view name) const { return entry.name < name; }
    bool operator()(std::string_view name, const AtCodeEntry& entry) const { return name < entry.name; }
};

// The entry for `name`: an exact one first, else the longest prefix. The
// table is sorted, so the exact one is found by one search among the
// entries of that name; `prefixes` orders the others (prefix_order).
const AtCodeEntry* look_up(std::span<const AtCodeEntry> table, std::span<const std::uint16_t> prefixes,
                           std::string_view name) {
    // For NODE this range holds two entries and the loop picks the exact one. For a typed DATE: it
    // holds just the prefix entry, which the loop passes over; the prefix search below then finds
    // it, with an empty argument.
    const auto [first, last] = std::equal_range(table.begin(), table.end(), name, ByName{});
    for (auto entry = first; entry != last; ++entry) {
        if (entry->match == Match::exact) return &*entry;
    }
    if (name.empty()) return nullptr;
    const unsigned char letter = first_letter(name);
    // Finds where the block of this first letter begins, which works because prefix_order sorts by
    // that letter before anything else. The loop ends as soon as the letter changes, so prefixes
    // with other letters are not compared in full.
    auto at = std::partition_point(prefixes.begin(), prefixes.end(),
                                   [&](std::uint16_t i) { return first_letter(table[i].name) < letter; });
    for (; at != prefixes.end() && first_letter(table[*at].name) == letter; ++at) {
        const AtCodeEntry& entry = table[*at];
        // A failed match does not end the search, as a shorter prefix may still fit. For NODE3 the
        // digits entry matches with the argument 3; NODEX fails its digit test, and with no other
        // prefix that fits the result is nullptr.
        if (entry.name.size() <= name.size() && match(entry, name)) return &entry;
    }
    return nullptr;
}

const AtCodeEntry* look_up(std::string_view name) { return look_up(catalogue, catalogue_prefixes, name); }

// What split_modifier returns: the name to look up, and the format that was cut off it. Without a
// modifier the name is unchanged and the format keeps its defaults.
struct Split {
    std::string_view name;
    Format format;
};

// Cuts the format modifier off a name. After `|` its letters combine; after
// `-` only the first of the forms below counts, and there is none when the
// name holds a `:` (a date format may hold a -). Without digits, L, R and C
// take the whole code's typed length as their width.
Split split_modifier(std::string_view name, std::size_t typed_length) {
    Split split{name, {}};
    std::string_view letters;
    Format& format = split.format;
    // A bar is looked for first, so a name that holds both a bar and a dash form is cut at the
    // bar. In USER|R8 the name becomes USER and the letters are R8, which gives the right modifier
    // and a width of 8.
    if (const auto bar = name.find('|'); bar != std::string_view::npos) {
        split.name = name.substr(0, bar);
        letters = name.substr(bar + 1);
        // T and U are flags beside the modifier, so they may stand anywhere among the letters and
        // go together with an alignment: |TR8 groups the digits and then aligns the result to the
        // right in 8 bytes.
        format.thousands = letters.find('T') != std::string_view::npos;
        format.upper = letters.find('U') != std::string_view::npos;
        // Just one of these can apply, and the order of this list decides, not the order of
        // typing. |WL and |LW both align to the left, without double width.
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
        // Upper case takes the double width's place (`|UW` is not wide).
        if (format.upper && format.modifier == Modifier::wide) format.modifier = Modifier::none;
    } else if (name.find(':') == std::string_view::npos) {
        // The forms are tried in this order and the first one present ends the search. A dash
        // before another letter is part of the name, which is why LOCAL-IP reaches the catalogue
        // whole.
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
                default:
                    format.modifier = Modifier::no_cut;
                    break;
            }
            break;
        }
    }
    // The first digits anywhere among the letters give the width, so USER-L8 and USER|L8 mean the
    // same. Later groups of digits are not read.
    const auto digits = std::find_if(letters.begin(), letters.end(), is_digit);
    if (digits != letters.end()) {
        format.width = leading_number(letters.substr(static_cast<std::size_t>(digits - letters.begin())));
    } else if (format.modifier == Modifier::left || format.modifier == Modifier::right ||
               format.modifier == Modifier::centre) {
        // The typed length includes both @ signs. @USER|L@ is 8 bytes long, so its value takes 8
        // bytes: Guest is followed by three spaces, and what stands after the code keeps the place
        // it has in the file.
        format.width = static_cast<unsigned>(std::min<std::size_t>(typed_length, max_at_code_number));
    }
    return split;
}

// A name the BBS looks up among its text strings: an identifier in mixed
// case, such as SearchStringPrompt or Yes.
bool is_text_string_id(std::string_view name) {
    // Both an upper-case and a lower-case letter are required. Yes passes, YES and yes do not, so
    // an unknown name in capitals is still reported as no code instead of passing for a text
    // string.
    const bool word = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return is_upper(c) || is_lower(c) || is_digit(c) || c == '_';
    });
    return word && std::any_of(name.begin(), name.end(), is_upper) &&
           std::any_of(name.begin(), name.end(), is_lower);
}

std::optional<unsigned> hex_digit(char c) {
    if (is_digit(c)) return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

// The first value past the last Unicode character, U+10FFFF. It serves as a mark for a number that
// is too large: code_point_of stops there and bbs_glyph gives no byte for it.
constexpr char32_t beyond_unicode = 0x110000;

// The code point of @U+hhhh@ and the length of its digits, any number of
// them (one beyond Unicode prints nothing); nullopt when neither digits nor
// a fallback follow the +.
std::optional<std::pair<char32_t, std::size_t>> code_point_of(std::string_view hex) {
    char32_t code_point = 0;
    std::size_t n = 0;
    while (n < hex.size()) {
        const auto digit = hex_digit(hex[n]);
        if (!digit) break;
        // Capping at each digit keeps the sum within 32 bits however many digits follow: the
        // largest step is 0x110000 * 16 + 15, which is 0x110000F. Of 2713,FB this reads the code
        // point 0x2713 and the length 4, and leaves ",FB" for the fallback.
        code_point = std::min(beyond_unicode, static_cast<char32_t>(code_point * 16 + *digit));
        ++n;
    }
    // Without digits the code is still accepted when nothing follows or a fallback does, with code
    // point 0, for which bbs_glyph has no byte. Other text after the plus means this is not a
    // character code, and the whole of it stays in the display as typed.
    if (n == 0 && !hex.empty() && hex[0] != ',' && hex[0] != '!' && hex[0] != ':') return std::nullopt;
    return std::pair{code_point, n};
}

// Fills in what the entry's kind needs from the argument; nullopt when the
// argument cannot be what the code takes.
std::optional<AtCode> code_of(const AtCodeEntry& entry, std::string_view name, std::string_view argument,
                              const Format& format, std::size_t length) {
    AtCode code;
    code.kind = entry.kind;
    code.control = entry.control;
    code.section = entry.section;
    code.file = entry.file;
    code.name = name;
    code.argument = argument;
    code.format = format;
    code.length = length;
    // The tables are constants that live as long as the program, so the pointer does not go stale.
    // stand_in, character_of and width_is_fixed go back to the entry through it.
    code.entry = &entry;
    // The choice is made by the control and not by the kind, so invisible and running codes pass
    // through here too. Their controls need no numbers and fall to the default.
    switch (entry.control) {
        case Control::gotoxy: {
            const auto comma = argument.find(',');
            // Positions count from 1, and a part that is 0 or absent becomes 1. "5,3" gives column
            // 5 and row 3; "7" gives column 7 and row 1.
            code.column = std::max(1U, leading_number(argument));
            code.row = std::max(
                1U, comma == std::string_view::npos ? 0U : leading_number(argument.substr(comma + 1)));
            break;
        }
        case Control::up:
        case Control::down:
        case Control::left:
        case Control::right:
            // Without digits the count is 0, and it is passed on that way; what 0 means for a
            // cursor move is left to the caller.
            code.count = leading_number(argument);
            break;
        case Control::pos:
            code.column = leading_number(argument);
            break;
        case Control::character:
            // An exact name has its code point in the table; the prefix form U+ reads it from the
            // argument. What remains of the argument after the digits is the fallback that
            // character_of looks at, so the digits must be cut off here.
            if (entry.match == Match::exact) {
                code.code_point = entry.code_point;
            } else {
                const auto found = code_point_of(argument);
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
    // The typed length goes in with the name, since an alignment without digits takes its width
    // from it. Everything after this works on the name without its modifier.
    const Split split = split_modifier(name, length);
    if (const AtCodeEntry* entry = look_up(split.name)) {
        if (entry->as_typed) return std::nullopt;
        return code_of(*entry, split.name, *match(*entry, split.name), split.format, length);
    }
    // The entry is left unset for a text string. stand_in takes that as the sign to print the name
    // itself, unless Samples::values holds a text for it.
    if (!is_text_string_id(split.name)) return std::nullopt;
    AtCode code;
    code.kind = AtKind::value;
    code.name = split.name;
    code.format = split.format;
    code.length = length;
    return code;
}

std::optional<AtCode> loop_code(std::string_view name, std::size_t length) {
    // The name is compared whole, with no modifier cut off, so CLEAR|U is not found here and goes
    // on to the catalogue. The argument of IFSEC may hold spaces but not a line break; without
    // that test an @ on a later line could close it.
    const AtCodeEntry* entry = look_up(loop_codes, loop_code_prefixes, name);
    if (entry == nullptr || name.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    return code_of(*entry, name, *match(*entry, name), {}, length);
}

// --- Stand-ins --------------------------------------------------------------

// The entry that gives a value its stand-in: an alias's code.
const AtCodeEntry& value_source(const AtCodeEntry& entry) {
    // An entry is its own source when it has a sample, a stamp or no key, or when the key is its
    // own name. CREDITS: has none of these but the key CREDITS, so the amount, unit and fixed
    // width come from that entry. Should the key not be found, the entry itself is returned and
    // gives an empty text.
    if (entry.kind != AtKind::value || !entry.sample.empty() || entry.stamp != Stamp::sample ||
        entry.key.empty() || entry.key == entry.name) {
        return entry;
    }
    const AtCodeEntry* source = look_up(entry.key);
    return source != nullptr ? *source : entry;
}

// The defaults are the first second of 1970, which was a Thursday. The year has 64 bits because
// civil accepts any 64-bit count of seconds, and those reach far past the years the standard
// calendar can hold.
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

// Seconds since 1970 as the calendar has them, for any 64-bit count. The
// standard library's calendar ends at the year 32767, so it is given the
// day within its cycle of 400 years (146,097 days, whole weeks, after which
// dates and weekdays repeat) and the cycles are added to the year it gives.
Civil civil(std::int64_t seconds) {
    namespace chrono = std::chrono;
    constexpr std::int64_t day_seconds = 86400;
    constexpr std::int64_t cycle_days = 146097;
    std::int64_t days = seconds / day_seconds;
    std::int64_t rest = seconds % day_seconds;
    // C++ division rounds towards zero, while a calendar needs the day before. For -1 second this
    // gives day -1 with 86399 seconds, and the next step gives cycle -1 with day 146096, the last
    // day of 2369. Taking off 400 years makes it 31 December 1969, 23:59:59.
    if (rest < 0) {
        rest += day_seconds;
        --days;
    }
    std::int64_t cycles = days / cycle_days;
    std::int64_t day_in_cycle = days % cycle_days;
    if (day_in_cycle < 0) {
        day_in_cycle += cycle_days;
        --cycles;
    }
    const chrono::sys_days date{chrono::days{day_in_cycle}};
    const chrono::year_month_day ymd{date};
    const chrono::hh_mm_ss time{chrono::seconds{rest}};
    Civil when;
    when.year = static_cast<int>(ymd.year()) + cycles * 400;
    when.month = static_cast<unsigned>(ymd.month());
    when.day = static_cast<unsigned>(ymd.day());
    when.hour = static_cast<unsigned>(time.hours().count());
    when.minute = static_cast<unsigned>(time.minutes().count());
    when.second = static_cast<unsigned>(time.seconds().count());
    // The weekday of the day inside the cycle is also that of the real date, since 146097 days are
    // 20871 whole weeks. The day of the year holds as well, because leap years fall alike in each
    // cycle.
    when.weekday = chrono::weekday{date}.c_encoding();
    when.yearday = static_cast<unsigned>((date - chrono::sys_days{ymd.year() / chrono::January / 1}).count());
    return when;
}

std::int64_t local_clock(const Samples& samples) {
    // The sum is held at the ends of the 64-bit range. Each test moves the offset to the other
    // side, where the subtraction cannot overflow; adding first and testing after would already be
    // undefined for signed numbers.
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    if (samples.utc_offset > 0 && samples.clock > most - samples.utc_offset) return most;
    if (samples.utc_offset < 0 && samples.clock < least - samples.utc_offset) return least;
    return samples.clock + samples.utc_offset;
}

constexpr std::array<std::string_view, 7> weekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                   "Thursday", "Friday", "Saturday"};
// Indexed by Civil::month less 1, while the weekdays are indexed by Civil::weekday directly. The
// short forms are the first three letters of these names, so they need no table of their own.
constexpr std::array<std::string_view, 12> months{"January",   "February", "March",    "April",
                                                  "May",       "June",     "July",     "August",
                                                  "September", "October",  "November", "December"};

// Pads but does not cut: 3 with two digits gives 03, and a longer number is returned whole.
std::string padded(unsigned n, std::size_t digits, char fill = '0') {
    std::string text = std::to_string(n);
    if (text.size() < digits) text.insert(0, digits - text.size(), fill);
    return text;
}

// The remainder of a negative year is negative in C++, so 100 is added before the second
// remainder: the year -1 gives 99. Without that the cast would turn it into a huge unsigned
// number.
unsigned two_digit_year(std::int64_t year) { return static_cast<unsigned>((year % 100 + 100) % 100); }
// Midnight and noon both show as 12: 0 and 12 give 12, and 15 gives 3.
unsigned hour_of_12(unsigned hour) { return hour % 12 == 0 ? 12 : hour % 12; }

std::string date_of(const Civil& when) {
    return padded(when.month, 2) + '/' + padded(when.day, 2) + '/' + padded(two_digit_year(when.year), 2);
}

std::string time_of(const Civil& when) {
    return padded(hour_of_12(when.hour), 2) + ':' + padded(when.minute, 2) + (when.hour < 12 ? " am" : " pm");
}

std::string datetime_of(const Civil& when) {
    // With a year of four digits this is 24 bytes, as in "Sun Jan 03 2027 03:02 pm", which is the
    // fixed width given to the date and time entries. A longer year would have its line cut at 24
    // by stand_in, except for the code with the time zone, which has no fixed width.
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
        // Four characters are needed, and the test on i makes sure they are there before they are
        // read. The byte made from \x20 is appended directly and not scanned again, so \x25 gives
        // a percent sign that does not begin a specifier. With anything but two hex digits the
        // backslash is copied like other text.
        if (c == '\\' && i + 3 < format.size() && format[i + 1] == 'x') {
            const auto high = hex_digit(format[i + 2]);
            const auto low = hex_digit(format[i + 3]);
            if (high && low) {
                out += static_cast<char>(*high * 16 + *low);
                i += 3;
                continue;
            }
        }
        // A percent sign at the very end has no specifier after it and is copied, so the read of
        // the next character below stays inside the format.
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
                // yearday counts from 0 and %j from 1, so the first of January prints as 001.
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
            default:
                out += '%';
                out += specifier;
                break;
        }
    }
    return out;
}

// The format letter `NAME:x` picks: x's first letter where it is one of
// `letters`, else the name's own.
char unit_letter(std::string_view argument, std::string_view letters, char own) {
    // Just the first character of the argument counts, and case matters. CREDITS:K and CREDITS:Kb
    // both give K; an empty argument or a letter outside the list gives the unit from the table.
    if (!argument.empty() && letters.find(argument.front()) != std::string_view::npos)
        return argument.front();
    return own;
}

std::string decimal(double value, int decimals) {
    std::array<char, 64> buffer{};
    // to_chars does not depend on the locale, so the decimal mark is a point whatever the program
    // has set. It also writes no closing zero, which is why the string is built from the two ends.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc{}) return "0";
    return {buffer.data(), end};
}

std::string two_digits(std::int64_t n) { return n < 10 ? '0' + std::to_string(n) : std::to_string(n); }

// One decimal, none when it is 0: 9.1, 1.
std::string tenths(double value) {
    std::string text = decimal(value, 1);
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

std::string count_of(std::int64_t n, std::string_view unit) {
    return std::to_string(n) + ' ' + std::string(unit) + (n == 1 ? "" : "s");
}

// A duration as the BBS prints it in the format `letter` names (see
// AtCodeEntry). Past a day the tenths and words stay in hours, as no form
// of the BBS's for days is known.
std::string duration_text(std::int64_t seconds, char letter) {
    // A negative duration counts as 0, so the divisions below give no negative parts, which
    // two_digits would pad wrongly.
    seconds = std::max<std::int64_t>(seconds, 0);
    const std::int64_t hours = seconds / 3600;
    const std::int64_t minutes = seconds / 60 % 60;
    const std::int64_t rest = seconds % 60;
    const double in_hours = static_cast<double>(seconds) / 3600.0;
    // For 3740 seconds, which are 1 hour, 2 minutes and 20 seconds: S gives 3740, M 62, F
    // 01:02:20, T 01:02, A 1:02:20, B 1:02, C 1h, D 1 hour, V 1h 2m, W 1 hour 2 minutes, and other
    // letters 1:02:20.
    switch (letter) {
        case 'S':
            return std::to_string(seconds);
        case 'M':
            return std::to_string(seconds / 60);
        case 'F':
            return two_digits(hours) + ':' + two_digits(minutes) + ':' + two_digits(rest);
        case 'T':
            return two_digits(hours) + ':' + two_digits(minutes);
        case 'A':
            if (hours > 0) return std::to_string(hours) + ':' + two_digits(minutes) + ':' + two_digits(rest);
            if (minutes > 0) return std::to_string(minutes) + ':' + two_digits(rest);
            return std::to_string(rest);
        case 'B':
            if (hours > 0) return std::to_string(hours) + ':' + two_digits(minutes);
            return std::to_string(minutes);
        case 'C':
            if (hours > 0) return tenths(in_hours) + 'h';
            return std::to_string(minutes) + 'm';
        case 'D':
            // The comparison is made on the rounded text and not on the number, so 3740 seconds,
            // about 1.04 hours, read 1 hour and not 1 hours.
            if (hours > 0) return tenths(in_hours) + (tenths(in_hours) == "1" ? " hour" : " hours");
            return count_of(minutes, "minute");
        case 'V':
            if (hours > 0)
                return std::to_string(hours) + 'h' + (minutes > 0 ? ' ' + std::to_string(minutes) + 'm' : "");
            return std::to_string(minutes) + 'm';
        case 'W':
            if (hours > 0)
                return count_of(hours, "hour") + (minutes > 0 ? ' ' + count_of(minutes, "minute") : "");
            return count_of(minutes, "minute");
        default:
            return std::to_string(hours) + ':' + two_digits(minutes) + ':' + two_digits(rest);
    }
}

// A byte count or credits as the BBS prints them in the format `letter` names.
std::string bytes_text(std::int64_t count, char letter) {
    constexpr double kib = 1024.0;
    const double value = static_cast<double>(count);
    // K divides whole numbers and drops the rest, so 1000 bytes give 0, while M and G round to
    // their decimals. V takes the largest unit the count reaches and adds its letter: 1536 gives
    // 1.5K, and 1000 stays 1000 without a letter.
    switch (letter) {
        case 'K':
            return std::to_string(count / 1024);
        case 'M':
            return decimal(value / (kib * kib), 1);
        case 'G':
            return decimal(value / (kib * kib * kib), 2);
        case 'V':
            if (value >= kib * kib * kib) return decimal(value / (kib * kib * kib), 1) + 'G';
            if (value >= kib * kib) return decimal(value / (kib * kib), 1) + 'M';
            if (value >= kib) return decimal(value / kib, 1) + 'K';
            return std::to_string(count);
        default:
            return std::to_string(count);
    }
}

// Exactly `width` bytes: cut, or padded with spaces on the side `modifier` says.
std::string justified(std::string text, std::size_t width, Modifier modifier) {
    // Text that is too long loses its end whichever side it is aligned to, and a width of 0 leaves
    // nothing. This first test also keeps the subtraction below from wrapping round.
    if (text.size() >= width) {
        text.resize(width);
        return text;
    }
    const std::size_t room = width - text.size();
    switch (modifier) {
        case Modifier::right:
            return std::string(room, ' ') + text;
        case Modifier::centre:
            // An odd space goes to the right: Guest in 8 bytes gets one space before it and two
            // after.
            return std::string(room / 2, ' ') + text + std::string(room - room / 2, ' ');
        default:
            return text + std::string(room, ' ');
    }
}

std::string with_separators(const std::string& text) {
    const std::size_t sign = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::string_view digits = std::string_view(text).substr(sign);
    // Text that is not a whole number, apart from a leading minus, is returned unchanged: 9.1,
    // 1:02 or None get no commas. The loop puts one wherever the digits still to come are a
    // multiple of three, so 85148786688 becomes 85,148,786,688.
    if (!all_digits(digits)) return text;
    std::string out = text.substr(0, sign);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The space after each character stands for the second column it takes on the screen, so the
// length of the result is also its width: "Hi" becomes four bytes.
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
    // The commas go in before the width is applied, so the width counts them: 1000 with |TR6 gives
    // one space and 1,000.
    if (format.thousands) text = with_separators(text);
    if (format.upper) {
        // Only the letters a to z change. Bytes above 127 are CP437 glyphs here and pass through
        // as they are, whatever the locale says of them.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](char c) { return is_lower(c) ? static_cast<char>(c - 'a' + 'A') : c; });
    }
    const std::size_t width = format.width.value_or(0);
    switch (format.modifier) {
        case Modifier::left:
        case Modifier::right:
        case Modifier::centre:
            return justified(std::move(text), width, format.modifier);
        case Modifier::zeros:
            // Without digits after Z there is no width and the text is left alone. With one, the
            // text is cut first, so that the subtraction cannot go below 0, and then at most 10
            // zeros are added: 12 with |Z5 gives 00012.
            if (format.width) {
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
    // Upper case with a width pads as well as cuts, where a plain width below just cuts. Guest
    // with |U8 gives GUEST and three spaces; with |T8 it stays Guest. width_is_fixed holds the
    // same rule and has to change together with this one.
    if (format.width && format.upper) return justified(std::move(text), width, Modifier::left);
    if (format.width && text.size() > width) text.resize(width);
    return text;
}

// Where the BBS shows a character beyond ASCII otherwise than by the code
// page's glyph: its own likeness of the character (an accented capital as
// the small letter, a Greek letter as the Latin one, a dash as `-`), or
// nothing (0). Seen for U+0080 to U+2FFF and U+FF00 to U+FF6F.
struct Likeness {
    // One exception to the plain code page mapping. A byte of 0 is a mark and not a glyph: the
    // character is known to show nothing, which differs from having no entry here.
    char32_t code_point;
    unsigned char byte;
};
constexpr std::array<Likeness, 311> likenesses{{
    {0xA0, 0x20},   {0xA5, 0x9E},   {0xA6, 0x7C},   {0xAF, 0x7E},   {0xB4, 0x27},   {0xB5, 0x00},
    {0xC0, 0x85},   {0xC1, 0xA0},   {0xC2, 0x83},   {0xC8, 0x8A},   {0xCA, 0x88},   {0xCB, 0x89},
    {0xCC, 0x8D},   {0xCD, 0xA1},   {0xCE, 0x8C},   {0xCF, 0x8B},   {0xD2, 0x95},   {0xD3, 0xA2},
    {0xD4, 0x93},   {0xD9, 0x97},   {0xDA, 0xA3},   {0xDB, 0x96},   {0xDF, 0x00},   {0x178, 0x98},
    {0x386, 0x41},  {0x388, 0xEE},  {0x38F, 0xEA},  {0x391, 0x41},  {0x392, 0x42},  {0x394, 0xEB},
    {0x395, 0xEE},  {0x396, 0x5A},  {0x397, 0x48},  {0x399, 0x49},  {0x39A, 0x4B},  {0x39C, 0x4D},
    {0x39D, 0x4E},  {0x39F, 0x4F},  {0x3A0, 0xE3},  {0x3A1, 0x50},  {0x3A4, 0x54},  {0x3A5, 0x59},
    {0x3A7, 0x58},  {0x3AA, 0x49},  {0x3AB, 0x98},  {0x3AC, 0xE0},  {0x3AD, 0xEE},  {0x3AF, 0x69},
    {0x3B0, 0x81},  {0x3B2, 0xE1},  {0x3B3, 0xE2},  {0x3B6, 0x7A},  {0x3B7, 0x6E},  {0x3B8, 0xE9},
    {0x3B9, 0x69},  {0x3BA, 0x6B},  {0x3BC, 0xE6},  {0x3BD, 0x76},  {0x3BF, 0x6F},  {0x3C1, 0x70},
    {0x3C2, 0xE5},  {0x3C4, 0x54},  {0x3C5, 0x75},  {0x3C7, 0x78},  {0x3C9, 0xEA},  {0x3CB, 0x81},
    {0x3CC, 0xA2},  {0x3CD, 0xA3},  {0x3CE, 0xEA},  {0x3D1, 0xE9},  {0x3D6, 0xE3},  {0x2000, 0x20},
    {0x2001, 0x20}, {0x2002, 0x20}, {0x2003, 0x20}, {0x2010, 0x2D}, {0x2011, 0x2D}, {0x2012, 0x2D},
    {0x2013, 0x2D}, {0x2014, 0xC4}, {0x2015, 0xC4}, {0x2016, 0xBA}, {0x2017, 0x3D}, {0x2018, 0x27},
    {0x2019, 0x27}, {0x201A, 0x2C}, {0x201B, 0x27}, {0x201C, 0x22}, {0x201D, 0x22}, {0x201E, 0x22},
    {0x201F, 0x22}, {0x2020, 0xC5}, {0x2022, 0xF9}, {0x203E, 0xC4}, {0x2103, 0xF8}, {0x2109, 0xF8},
    {0x2215, 0x2F}, {0x2216, 0x5C}, {0x2217, 0x2A}, {0x2317, 0x23}, {0x2329, 0x3C}, {0x232A, 0x3E},
    {0x2335, 0x76}, {0x2336, 0x49}, {0x23F9, 0xFE}, {0x2501, 0xC4}, {0x2503, 0xB3}, {0x2504, 0xC4},
    {0x2505, 0xC4}, {0x2506, 0xB3}, {0x2507, 0xB3}, {0x2508, 0xC4}, {0x2509, 0xC4}, {0x250A, 0xB3},
    {0x250B, 0xB3}, {0x250D, 0xDA}, {0x250E, 0xDA}, {0x250F, 0xDA}, {0x2511, 0xBF}, {0x2512, 0xBF},
    {0x2513, 0xBF}, {0x2515, 0xC0}, {0x2516, 0xC0}, {0x2517, 0xC0}, {0x2519, 0xD9}, {0x251A, 0xD9},
    {0x251B, 0xD9}, {0x251D, 0xC3}, {0x251E, 0xC3}, {0x251F, 0xC3}, {0x2520, 0xC3}, {0x2521, 0xC3},
    {0x2522, 0xC3}, {0x2523, 0xC3}, {0x2525, 0xB4}, {0x2526, 0xB4}, {0x2527, 0xB4}, {0x2528, 0xB4},
    {0x2529, 0xB4}, {0x252A, 0xB4}, {0x252B, 0xB4}, {0x252D, 0xC2}, {0x252E, 0xC2}, {0x252F, 0xC2},
    {0x2530, 0xC2}, {0x2531, 0xC2}, {0x2532, 0xC2}, {0x2533, 0xC2}, {0x2535, 0xC1}, {0x2536, 0xC1},
    {0x2537, 0xC1}, {0x2538, 0xC1}, {0x2539, 0xC1}, {0x253A, 0xC1}, {0x253B, 0xC1}, {0x253D, 0xC5},
    {0x253E, 0xC5}, {0x253F, 0xC5}, {0x2540, 0xC5}, {0x2541, 0xC5}, {0x2542, 0xC5}, {0x2543, 0xC5},
    {0x2544, 0xC5}, {0x2545, 0xC5}, {0x2546, 0xC5}, {0x2547, 0xC5}, {0x2548, 0xC5}, {0x2549, 0xC5},
    {0x254A, 0xC5}, {0x254B, 0xC5}, {0x254C, 0xC4}, {0x254D, 0xC4}, {0x254E, 0x7C}, {0x254F, 0x7C},
    {0x256D, 0xDA}, {0x256E, 0xBF}, {0x256F, 0xD9}, {0x2570, 0xC0}, {0x2571, 0x2F}, {0x2572, 0x5C},
    {0x2573, 0x58}, {0x2574, 0xC4}, {0x2575, 0xB3}, {0x2576, 0xC4}, {0x2577, 0xB3}, {0x2578, 0xC4},
    {0x2579, 0xB3}, {0x257A, 0xC4}, {0x257B, 0xB3}, {0x257C, 0xC4}, {0x257D, 0xB3}, {0x257E, 0xC4},
    {0x257F, 0xB3}, {0x2581, 0x5F}, {0x2585, 0xDC}, {0x2586, 0xDC}, {0x2587, 0xDC}, {0x2589, 0xDB},
    {0x258A, 0xDD}, {0x258B, 0xDD}, {0x258D, 0xDD}, {0x258E, 0xDD}, {0x258F, 0xDD}, {0x2594, 0xDF},
    {0x2595, 0xDE}, {0x25AA, 0xFE}, {0x25FC, 0xFE}, {0x25FE, 0xFE}, {0x2713, 0xFB}, {0x2714, 0xFB},
    {0x2715, 0x78}, {0x2716, 0x78}, {0x2717, 0x78}, {0x2718, 0x78}, {0x2B1B, 0xFE}, {0x2B1D, 0xFE},
    {0x2BC0, 0xFE}, {0xFF01, 0x21}, {0xFF02, 0x22}, {0xFF03, 0x23}, {0xFF04, 0x24}, {0xFF05, 0x25},
    {0xFF06, 0x26}, {0xFF07, 0x27}, {0xFF08, 0x28}, {0xFF09, 0x29}, {0xFF0A, 0x2A}, {0xFF0B, 0x2B},
    {0xFF0C, 0x2C}, {0xFF0D, 0x2D}, {0xFF0E, 0x2E}, {0xFF0F, 0x2F}, {0xFF10, 0x30}, {0xFF11, 0x31},
    {0xFF12, 0x32}, {0xFF13, 0x33}, {0xFF14, 0x34}, {0xFF15, 0x35}, {0xFF16, 0x36}, {0xFF17, 0x37},
    {0xFF18, 0x38}, {0xFF19, 0x39}, {0xFF1A, 0x3A}, {0xFF1B, 0x3B}, {0xFF1C, 0x3C}, {0xFF1D, 0x3D},
    {0xFF1E, 0x3E}, {0xFF1F, 0x3F}, {0xFF20, 0x40}, {0xFF21, 0x41}, {0xFF22, 0x42}, {0xFF23, 0x43},
    {0xFF24, 0x44}, {0xFF25, 0x45}, {0xFF26, 0x46}, {0xFF27, 0x47}, {0xFF28, 0x48}, {0xFF29, 0x49},
    {0xFF2A, 0x4A}, {0xFF2B, 0x4B}, {0xFF2C, 0x4C}, {0xFF2D, 0x4D}, {0xFF2E, 0x4E}, {0xFF2F, 0x4F},
    {0xFF30, 0x50}, {0xFF31, 0x51}, {0xFF32, 0x52}, {0xFF33, 0x53}, {0xFF34, 0x54}, {0xFF35, 0x55},
    {0xFF36, 0x56}, {0xFF37, 0x57}, {0xFF38, 0x58}, {0xFF39, 0x59}, {0xFF3A, 0x5A}, {0xFF3B, 0x5B},
    {0xFF3C, 0x5C}, {0xFF3D, 0x5D}, {0xFF3E, 0x5E}, {0xFF3F, 0x5F}, {0xFF40, 0x60}, {0xFF41, 0x61},
    {0xFF42, 0x62}, {0xFF43, 0x63}, {0xFF44, 0x64}, {0xFF45, 0x65}, {0xFF46, 0x66}, {0xFF47, 0x67},
    {0xFF48, 0x68}, {0xFF49, 0x69}, {0xFF4A, 0x6A}, {0xFF4B, 0x6B}, {0xFF4C, 0x6C}, {0xFF4D, 0x6D},
    {0xFF4E, 0x6E}, {0xFF4F, 0x6F}, {0xFF50, 0x70}, {0xFF51, 0x71}, {0xFF52, 0x72}, {0xFF53, 0x73},
    {0xFF54, 0x74}, {0xFF55, 0x75}, {0xFF56, 0x76}, {0xFF57, 0x77}, {0xFF58, 0x78}, {0xFF59, 0x79},
    {0xFF5A, 0x7A}, {0xFF5B, 0x7B}, {0xFF5C, 0x7C}, {0xFF5D, 0x7D}, {0xFF5E, 0x7E},
}};
// bbs_glyph finds its entry by binary search and needs this order. The check also catches a wrong
// count in the array type: with fewer rows than stated, the missing ones would be zeros at the end
// and break the order.
static_assert(std::is_sorted(likenesses.begin(), likenesses.end(), [](const Likeness& a, const Likeness& b) {
    return a.code_point < b.code_point;
}));

// The byte the BBS shows a character beyond ASCII by, if any.
std::optional<unsigned char> bbs_glyph(char32_t code_point) {
    // Characters below 0x80 get no glyph from here, so for them character_of goes on to a fallback
    // byte, if one was typed.
    if (code_point < 0x80 || code_point >= beyond_unicode) return std::nullopt;
    const auto found = std::lower_bound(likenesses.begin(), likenesses.end(), code_point,
                                        [](const Likeness& a, char32_t b) { return a.code_point < b; });
    if (found != likenesses.end() && found->code_point == code_point) {
        // The search ends here for a character that shows nothing; going on to the general mapping
        // could still find a glyph for it.
        if (found->byte == 0) return std::nullopt;
        return found->byte;
    }
    return cp437_from_unicode(code_point);
}

// The CP437 that shows a character code, as the BBS picks it: a `,hh`
// fallback's byte or a `:text` fallback's text first, then the BBS's glyph
// for a character beyond ASCII, then a `!hh` fallback's byte, else nothing.
// The BBS sends a glyph of the control range as its control byte, which
// shows nothing either.
std::string character_of(const AtCode& code) {
    // The names from the table, such as COPY, carry their finished text. What follows is for the
    // U+ form, where the argument holds just the fallback that code_of left over.
    if (code.entry != nullptr && code.entry->match == Match::exact) return std::string(code.entry->sample);
    const std::string_view fallback = code.argument;
    std::optional<char> fallback_byte;
    // Three characters must be present before the two hex digits are read. If either is not a hex
    // digit there is no fallback byte, and the choice goes on as though none had been typed.
    if (fallback.size() >= 3 && (fallback[0] == ',' || fallback[0] == '!')) {
        const auto high = hex_digit(fallback[1]);
        const auto low = hex_digit(fallback[2]);
        if (high && low) fallback_byte = static_cast<char>(*high * 16 + *low);
    }
    if (fallback_byte && fallback[0] == ',') return std::string(1, *fallback_byte);
    if (!fallback.empty() && fallback[0] == ':') return std::string(fallback.substr(1));
    const auto byte = bbs_glyph(code.code_point);
    // Glyphs below 0x20 and at 0x7F are control bytes when sent, so they are passed over here, and
    // a fallback byte typed with ! gets its turn on the next line.
    if (byte && *byte >= 0x20 && *byte != 0x7F) return std::string(1, static_cast<char>(*byte));
    if (fallback_byte) return std::string(1, *fallback_byte);
    return {};
}

// The spaces a modifier's width gives a code that has no value of its own
// after what it does (@POS:n|L5@: the spaces to column n, then five more),
// up to the last column but one.
std::string padding(const Format& format, std::size_t column, std::size_t screen_width) {
    // An empty text goes through formatted, so the same rules for width and modifier decide here
    // as for a value. Then the result is cut to the room on the line.
    std::string spaces = formatted({}, format, false);
    // The last column stays free: on 80 columns, column 10 leaves room for 69 bytes and column 78
    // for one. The comparison comes first because the numbers are unsigned and the subtraction
    // would wrap at column 79 and beyond.
    const std::size_t room = column + 1 < screen_width ? screen_width - 1 - column : 0;
    if (spaces.size() > room) spaces.resize(room);
    return spaces;
}

// What a code prints before any cut at the margin.
std::string printed(const AtCode& code, const Samples& samples, std::size_t column, std::size_t screen_width,
                    bool centred) {
    // Three kinds can put something on the screen: values, hot spots and some controls. The others
    // return an empty text here, and their effect is the caller's business.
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
    const std::size_t last = screen_width > 0 ? screen_width - 1 : 0;
    switch (code.control) {
        case Control::at:
            return formatted("@", code.format, centred);
        case Control::character:
            return formatted(character_of(code), code.format, centred);
        case Control::wide_text:
            // The argument is doubled already, so centred is passed as true whatever the caller
            // said. Otherwise a W modifier on the same code would double it a second time.
            return formatted(double_wide(code.argument), code.format, true);
        case Control::pos: {
            // The code counts columns from 1, the screen position from 0. POS:5 at column 2 aims
            // at 4 and gives two spaces; at or past the target it gives none, as this code does
            // not move back.
            const std::size_t target = code.column > 0 ? code.column - 1 : 0;
            std::string out = target > column ? std::string(target - column, ' ') : std::string{};
            return out + padding(code.format, column + out.size(), screen_width);
        }
        case Control::fill: {
            // With C the fill stops as far from the right edge as it
            // started from the left, but never past the last column but one.
            const std::size_t end = code.format.modifier == Modifier::centre
                                        ? std::min(screen_width > column ? screen_width - column : 0, last)
                                        : last;
            std::string out;
            // An empty argument must be kept out, since the loop adds it until the space is full
            // and would not end. On 80 columns, FILL:ab at column 74 has 5 bytes to fill: three
            // rounds make 6, and the cut leaves ababa. With C at column 10 the end is 70, which
            // gives 60 bytes.
            if (!code.argument.empty() && end > column) {
                while (out.size() < end - column) out += code.argument;
                out.resize(end - column);
            }
            return out + padding(code.format, column + out.size(), screen_width);
        }
        default:
            return {};
    }
}

// Written out for plain char, so bytes above 127 simply compare unequal. std::isspace is not
// defined for a negative char other than EOF.
bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Both spans look into constant tables, so a caller may keep them, and pointers into them, for the
// life of the program.
std::span<const AtCodeEntry> at_code_catalogue() noexcept { return catalogue; }
std::span<const AtCodeEntry> display_loop_codes() noexcept { return loop_codes; }

std::optional<AtCode> find_at_code(std::string_view from_at) {
    if (from_at.empty() || from_at.front() != '@') return std::nullopt;
    // The piece searched holds the closing @ but not the opening one, so a code with both of its
    // signs is at most max_at_code_length bytes. A closing sign farther off is not seen, and the
    // first @ is then ordinary text.
    const std::string_view after = from_at.substr(1, max_at_code_length - 1);
    const auto close = after.find('@');
    // Two @ signs side by side enclose no name and are not a code. This test also makes
    // name.front() valid in the lines below.
    if (close == std::string_view::npos || close == 0) return std::nullopt;
    const std::string_view name = after.substr(0, close);
    const std::size_t length = close + 2;
    // This comes before the tests on digits and spaces because loop codes may break both rules:
    // 80COLS begins with a digit, and the requirement after IFSEC may hold spaces. It also decides
    // CLEAR, which stands in both tables: here it is Control::clear, not the Control::cls of the
    // catalogue.
    if (auto code = loop_code(name, length)) return code;
    if (is_digit(name.front()) || name.find_first_of(" \t\r\n") != std::string_view::npos)
        return std::nullopt;
    if (name.front() == '~' || name.front() == '`') {
        // @~text~keys@: with one part only, that part is both.
        AtCode code;
        code.kind = AtKind::hot_spot;
        code.name = name;
        const std::string_view parts = name.substr(1);
        // The text ends at the next sign of the same kind: ~text~keys gives text. With one part
        // find returns npos and substr takes the whole rest. The full name, with the keys, stays
        // in name for the caller.
        code.argument = parts.substr(0, parts.find(name.front()));
        code.length = length;
        return code;
    }
    if (name.front() == '!') {
        AtCode code;
        code.kind = AtKind::control;
        // What follows the ! is passed on unread as the argument. printed has no case for this
        // control, so it shows nothing by itself and the caller must carry it out.
        code.control = Control::ctrl_a;
        code.name = name;
        code.argument = name.substr(1);
        code.length = length;
        return code;
    }
    return expander_code(name, length);
}

bool add_sample(Samples& samples, std::string_view name_equals_value) {
    // The first = divides the two, so a value may hold more of them: USER=a=b sets USER to a=b. An
    // empty value is accepted and makes the code print nothing before any padding; an empty name
    // is refused. A name given again replaces its earlier value.
    const auto equals = name_equals_value.find('=');
    if (equals == std::string_view::npos || equals == 0) return false;
    samples.values.insert_or_assign(std::string(name_equals_value.substr(0, equals)),
                                    std::string(name_equals_value.substr(equals + 1)));
    return true;
}

std::string stand_in(const AtCode& code, const Samples& samples) {
    if (code.kind != AtKind::value) return {};
    const auto sysops = [&samples](std::string_view name) -> const std::string* {
        // Entries without a key pass an empty name here. They must get no answer, even if the map
        // should hold an entry under an empty name.
        if (name.empty()) return nullptr;
        const auto found = samples.values.find(name);
        return found != samples.values.end() ? &found->second : nullptr;
    };
    const std::string* own = sysops(code.name);
    // With no table entry this is a text string, and its identifier stands in for the text.
    // Returning here also keeps the lines below from following a null entry.
    if (code.entry == nullptr) return own != nullptr ? *own : std::string(code.name);
    const AtCodeEntry& source = value_source(*code.entry);
    // The name as typed is tried first, then the key, so one text for USER also serves ALIAS and
    // NAME, while a text for ALIAS changes that code alone. Such a text is taken as it is: for
    // CREDITS:K a value stored for CREDITS is not scaled by the K.
    if (own == nullptr) own = sysops(code.entry->key);
    std::string text;
    if (own != nullptr) {
        text = *own;
    } else {
        // The stamp comes from the source, which for an alias is the entry behind it, but the
        // argument comes from the code as typed. Codes in local time add the offset through
        // local_clock; the UTC ones use the clock directly.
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
                text = formatted_date(code.argument, civil(local_clock(samples)));
                break;
            case Stamp::strftime_utc:
                text = formatted_date(code.argument, civil(samples.clock));
                break;
            case Stamp::datetime_utc:
                text = datetime_of(civil(samples.clock));
                break;
            case Stamp::datetime_zone: {
                // A zone given for the TIMEZONE code is used here too, so the two codes agree on
                // one screen. Without one, the sample in the catalogue serves both.
                const std::string* zone = sysops("TIMEZONE");
                const AtCodeEntry* ours = look_up("TIMEZONE");
                text = datetime_of(civil(local_clock(samples))) + ' ' +
                       (zone != nullptr ? *zone : std::string(ours != nullptr ? ours->sample : ""));
                break;
            }
            case Stamp::node_status:
                // The digits after NODE are right-aligned in three bytes, so NODE3 begins with two
                // spaces and 3. The line break at the end belongs to the value and makes expand
                // skip its cut at the margin.
                text = justified(std::to_string(leading_number(code.argument)), 3, Modifier::right) +
                       "  Waiting for a caller\r\n";
                break;
            case Stamp::duration:
                text = duration_text(source.amount, unit_letter(code.argument, "ABCDFMSTVW", source.unit));
                break;
            case Stamp::bytes:
                text = bytes_text(source.amount, unit_letter(code.argument, "BGKMV", source.unit));
                break;
            case Stamp::ice:
                text = samples.ice ? "On" : "Off";
                break;
            case Stamp::terminal_type:
                text = samples.ice ? "Auto CP437 / ANSI (iCE color)" : "Auto CP437 / ANSI (color)";
                break;
        }
    }
    // The width holds for an overriding text as well as for a made one: DATE set to x still takes
    // 8 bytes. This comes before the code's own modifier, which formatted applies to the padded
    // result.
    if (source.fixed_width != 0) {
        text = justified(std::move(text), source.fixed_width,
                         source.right_justified ? Modifier::right : Modifier::left);
    }
    return text;
}

std::string expand(const AtCode& code, const Samples& samples, std::size_t column, std::size_t screen_width) {
    std::string text = printed(code, samples, column, screen_width, false);
    // Only these can be cut at the margin. Fills and column moves already keep to the line in
    // printed, and hot spots and wide text are returned at full length.
    const bool cut =
        code.kind == AtKind::value ||
        (code.kind == AtKind::control && (code.control == Control::at || code.control == Control::character));
    // The > and W modifiers ask for the full length. A value with a line break spans more than one
    // row, so the room left on the present row says nothing about it.
    if (!cut || code.format.modifier == Modifier::no_cut || code.format.modifier == Modifier::wide ||
        text.find('\n') != std::string::npos) {
        return text;
    }
    // The last column is kept free, as in padding. At column 75 of 80 there is room for 4 bytes
    // and Guest becomes Gues; from column 79 on nothing is left.
    const std::size_t room = column + 1 < screen_width ? screen_width - 1 - column : 0;
    if (text.size() > room) text.resize(room);
    return text;
}

bool width_is_fixed(const AtCode& code) {
    if (code.kind != AtKind::value) return true;
    const Format& format = code.format;
    if (format.modifier == Modifier::left || format.modifier == Modifier::right ||
        format.modifier == Modifier::centre) {
        return true;
    }
    // Mirrors formatted: zeros with a width, or upper case with a width and no other modifier, pad
    // the text as well as cut it. A plain width just cuts, so a short text would still show its
    // own length.
    if (format.width &&
        (format.modifier == Modifier::zeros || (format.modifier == Modifier::none && format.upper))) {
        return true;
    }
    // The width is asked of the source entry, as in stand_in, so an alias such as SYSDATE is fixed
    // because DATE is.
    return code.entry != nullptr && value_source(*code.entry).fixed_width != 0;
}

CentredLine expand_centred_line(std::string_view rest, const Samples& samples) {
    // Without a line break find_first_of gives npos, the largest size, and min turns that into the
    // length of the text. The line is then limited further to max_centred_line bytes of source,
    // counted before its codes are expanded.
    const std::size_t line_end = std::min(rest.find_first_of("\r\n"), rest.size());
    const std::string_view line = rest.substr(0, std::min(line_end, max_centred_line));
    CentredLine centred;
    std::string& out = centred.text;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '\x01') {
            // The control byte and the one after it are copied as a pair, so an @ in second place
            // does not start a code. At the end of the line substr takes just what is there.
            out += line.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == '@') {
            // The closing @ must lie within the next 31 bytes, which allows names of up to 30.
            // With none in reach, or with a space before it, the @ is copied as plain text and
            // reading goes on at the next character.
            const std::string_view after = line.substr(i + 1, 31);
            const auto close = after.find('@');
            if (close != std::string_view::npos &&
                after.substr(0, close).find(' ') == std::string_view::npos) {
                const std::size_t length = close + 2;
                // The catalogue is asked directly, so the loop codes and the hot spot forms are
                // not looked for inside a centred line.
                if (const auto code = expander_code(after.substr(0, close), length)) {
                    const bool prints =
                        code->kind == AtKind::value ||
                        (code->kind == AtKind::control &&
                         (code->control == Control::at || code->control == Control::character ||
                          code->control == Control::wide_text));
                    // The column where the text will start depends on its full width, which is not
                    // known yet, so column 0 and the default width are passed. That does no harm
                    // because printed leaves the cut at the margin to expand.
                    if (prints) out += printed(*code, samples, 0, default_screen_width, true);
                }
                // The bytes of the code are passed over even when it prints nothing or its name is
                // not known, so neither the name nor the @ signs reach the centred text.
                i += length;
                continue;
            }
        }
        out += c;
        ++i;
    }
    while (!out.empty() && is_white_space(out.back())) out.pop_back();
    // The length counts bytes of the source, not of the expanded text, and tells the caller where
    // to read on. One line end is included, but just when the whole line was taken: "Hi\r\nNext"
    // gives 4. A line cut at the limit keeps its rest and its line end for the next call.
    centred.length = line.size();
    if (line.size() == line_end) {
        if (centred.length < rest.size() && rest[centred.length] == '\r') ++centred.length;
        if (centred.length < rest.size() && rest[centred.length] == '\n') ++centred.length;
    }
    return centred;
}

std::size_t centred_column(std::size_t width, std::size_t screen_width) noexcept {
    // Text as wide as the screen or wider starts at column 0; without the comparison the unsigned
    // subtraction would wrap. An odd space goes to the right: 5 bytes on 80 columns start at
    // column 37.
    return width < screen_width ? (screen_width - width) / 2 : 0;
}

}  // namespace wug::display
