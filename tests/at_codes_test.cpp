#include "display/at_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wug::display {
namespace {

using namespace std::string_literals;

// The position in the list is the enumerator's numeric value, so the order here has to follow the
// enum. A new kind put in the middle of the enum without a matching word here would shift the
// later words and fail many cases at once.
constexpr std::array<std::string_view, 7> kind_names{"control",   "hot_spot", "file", "section",
                                                     "invisible", "runs",     "value"};
// Index 0 is the word for "no control", which describe() leaves out. The size is written out: too
// many words do not compile, but too few leave empty names at the end, so change the number
// together with the list.
constexpr std::array<std::string_view, 35> control_names{"none",
                                                         "eof",
                                                         "clear",
                                                         "cls",
                                                         "center",
                                                         "gotoxy",
                                                         "up",
                                                         "down",
                                                         "left",
                                                         "right",
                                                         "home",
                                                         "push_xy",
                                                         "pop_xy",
                                                         "clear_line",
                                                         "clear_to_end_of_line",
                                                         "clear_to_end_of_screen",
                                                         "pos",
                                                         "fill",
                                                         "crlf",
                                                         "wrap",
                                                         "wrap_off",
                                                         "word_wrap",
                                                         "truncate",
                                                         "truncate_off",
                                                         "nocode",
                                                         "pcboard_colours_on",
                                                         "pcboard_colours_off",
                                                         "ctrl_a",
                                                         "at",
                                                         "character",
                                                         "wide_text",
                                                         "rainbow",
                                                         "hang_up",
                                                         "set_string",
                                                         "bell"};
// Both this list and the next follow the order of their enums too, with "none" at index 0 for
// codes that have no section or file part.
constexpr std::array<std::string_view, 6> section_names{"none", "sysonly", "ifsec", "else", "endif", "show"};
constexpr std::array<std::string_view, 5> file_names{"none", "include", "type", "menu", "cond_menu"};

// The array's size is deduced, so one function serves the four tables of different lengths.
template <typename Enum, std::size_t n>
std::string_view name_of(Enum e, const std::array<std::string_view, n>& names) {
    // at() checks the index: an enumerator past the end of its table throws and fails the test,
    // where operator[] would read outside the array.
    return names.at(static_cast<std::size_t>(e));
}

// A code as one line of words: its kind and what it does, its name, its
// length, then its argument and numbers where it has them.
std::string describe(const std::optional<AtCode>& code) {
    // A text that starts no code gets a word of its own, so that rejected inputs can stand in the
    // same table as recognised ones.
    if (!code) return "none";
    std::string out(name_of(code->kind, kind_names));
    // The three parts are added independently of the kind, since a code can have both: @BELL@
    // gives "invisible:bell" and @HANGUP@ gives "runs:hang_up".
    if (code->control != Control::none) out += ':' + std::string(name_of(code->control, control_names));
    if (code->section != Section::none) out += ':' + std::string(name_of(code->section, section_names));
    if (code->file != FileCode::none) out += ':' + std::string(name_of(code->file, file_names));
    // The name comes without its modifier, but the length counts the whole code with both @ signs.
    // @Yes-L5@ therefore reads "Yes 8": three letters of name, eight bytes to skip.
    out += ' ' + std::string(code->name) + ' ' + std::to_string(code->length);
    // An empty argument is left out, so this line cannot tell a code with an empty argument from
    // one with none.
    if (!code->argument.empty()) out += " arg=" + std::string(code->argument);
    // Zero stands for "no count" and is not printed. The number is the parsed one, not the typed
    // one: @RIGHT:999@ shows arg=999 but n=255, because the count stops at 255.
    if (code->count != 0) out += " n=" + std::to_string(code->count);
    // One nonzero half is enough to print both: @POS:40@ has a column and no row and gives
    // at=40,0. @GOTOXY:0,0@ still shows a position, because the parser raises both zeros to 1.
    if (code->column != 0 || code->row != 0)
        out += " at=" + std::to_string(code->column) + ',' + std::to_string(code->row);
    // The number after U+ is decimal here, unlike in the code itself: @U+2713@ is hexadecimal 2713
    // and prints U+10003. @U+@ has no digits, its code point stays 0 and nothing is added.
    if (code->code_point != 0) out += " U+" + std::to_string(static_cast<std::uint32_t>(code->code_point));
    return out;
}

// A case's name for the test list: its number and the letters and digits
// of its input, which ctest prints instead of the raw bytes of the case.
std::string case_name(std::size_t index, std::string_view input) {
    // The index keeps names apart when the filtered text is equal or empty: the input "@" at index
    // 2 becomes "2_". GoogleTest demands unique parameter names made of letters, digits and
    // underscores.
    std::string name = std::to_string(index);
    name += '_';
    // At most 32 bytes of the input are looked at, so the cases with more than a hundred letters
    // still get short names.
    for (const char c : input.substr(0, std::min<std::size_t>(input.size(), 32)))
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) name += c;
    return name;
}

// One recognition case: an input and the line describe() must give for it. The two long @INCLUDE
// cases sit on either side of the length limit: 8 bytes of "INCLUDE:" and 118 letters make a name
// of 126 and a code of 128, while one letter more gives "none".
struct Found {
    std::string text;  // from the @ on
    std::string expected;
};

// Carries nothing but the parameter. The class name ties the TEST_P below to its table, so
// renaming it means changing both macros as well.
class FindAtCode : public testing::TestWithParam<Found> {};

// Comparing one line of words instead of separate fields means that a failure shows the whole
// result next to the expected one, and that a field nobody expected, such as a stray count, fails
// the case too.
TEST_P(FindAtCode, Describes) {
    EXPECT_EQ(describe(find_at_code(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Where a code starts and what it is taken for.
INSTANTIATE_TEST_SUITE_P(
    Recognition, FindAtCode,
    testing::Values(
        // The name runs to the next @, on the line, in at most 126 bytes.
        Found{"@BBS@ and more", "value BBS 5"}, Found{"@BBS", "none"}, Found{"@", "none"},
        Found{"BBS@", "none"},
        Found{"@INCLUDE:" + std::string(118, 'f') + "@",
              "file:include INCLUDE:" + std::string(118, 'f') + " 128 arg=" + std::string(118, 'f')},
        Found{"@INCLUDE:" + std::string(119, 'f') + "@", "none"},
        // Never a digit first, never white space inside: e-mail addresses stay text.
        Found{"@300@", "none"}, Found{"@b.org or c@d.org", "none"}, Found{"@d.org", "none"},
        Found{"@BB S@", "none"}, Found{"@BB\tS@", "none"}, Found{"@BB\rS@", "none"}, Found{"@BB\nS@", "none"},
        Found{"@@", "none"}, Found{"@@BBS@", "none"},
        // Upper case compared exactly; mixed case a text string of the BBS;
        // unknown upper-case names shown as typed.
        Found{"@bbs@", "none"}, Found{"@bbs-L10@", "none"}, Found{"@Bbs@", "value Bbs 5"},
        Found{"@SearchStringPrompt@", "value SearchStringPrompt 20"}, Found{"@Yes-L5@", "value Yes 8"},
        Found{"@Foo:bar@", "none"}, Found{"@NOSUCH@BBS@", "none"}, Found{"@MSG_TO@", "none"},
        // With - the first form in the order L R C W Z T U > is the one.
        Found{"@BBS-R3-L5@", "none"},
        // The display loop's own codes, exact and before the rules above.
        Found{"@EOF@", "control:eof EOF 5"}, Found{"@EOF-L5@", "none"},
        Found{"@CLEAR@", "control:clear CLEAR 7"}, Found{"@CLEAR-L5@", "control:cls CLEAR 10"},
        Found{"@CLS@", "control:cls CLS 5"}, Found{"@CENTER@", "control:center CENTER 8"},
        Found{"@80COLS@", "invisible 80COLS 8"}, Found{"@SYSONLY@", "section:sysonly SYSONLY 9"},
        Found{"@IFSEC:LEVEL 90@", "section:ifsec IFSEC:LEVEL 90 16 arg=LEVEL 90"},
        Found{"@IFSEC=SYSOP@", "section:ifsec IFSEC=SYSOP 13 arg=SYSOP"},
        Found{"@ELSE@", "section:else ELSE 6"}, Found{"@ENDIF@", "section:endif ENDIF 7"},
        Found{"@NOCODE@", "control:nocode NOCODE 8"}, Found{"@WRAP@", "control:wrap WRAP 6"},
        Found{"@WRAPOFF@", "control:wrap_off WRAPOFF 9"},
        Found{"@WORDWRAP@", "control:word_wrap WORDWRAP 10"},
        Found{"@TRUNCATE@", "control:truncate TRUNCATE 10"},
        Found{"@TRUNCOFF@", "control:truncate_off TRUNCOFF 10"}, Found{"@QON@", "invisible QON 5"},
        Found{"@NOSTOP@", "invisible NOSTOP 8"}, Found{"@XON@", "control:pcboard_colours_on XON 5"},
        Found{"@LINEDELAY:5@", "invisible LINEDELAY:5 13 arg=5"}, Found{"@LINEDELAY:x@", "none"},
        // Screen and cursor codes.
        Found{"@GOTOXY:10,5@", "control:gotoxy GOTOXY:10,5 13 arg=10,5 at=10,5"},
        Found{"@GOTOXY:0,0@", "control:gotoxy GOTOXY:0,0 12 arg=0,0 at=1,1"},
        Found{"@UP:3@", "control:up UP:3 6 arg=3 n=3"}, Found{"@DOWN:2@", "control:down DOWN:2 8 arg=2 n=2"},
        Found{"@LEFT:4@", "control:left LEFT:4 8 arg=4 n=4"}, Found{"@LEFT@", "value LEFT 6"},
        Found{"@RIGHT:999@", "control:right RIGHT:999 11 arg=999 n=255"},
        Found{"@HOME@", "control:home HOME 6"}, Found{"@PUSHXY@", "control:push_xy PUSHXY 8"},
        Found{"@POPXY@", "control:pop_xy POPXY 7"}, Found{"@CLRLINE@", "control:clear_line CLRLINE 9"},
        Found{"@CLR2EOL@", "control:clear_to_end_of_line CLR2EOL 9"},
        Found{"@CLREOL@", "control:clear_to_end_of_line CLREOL 8"},
        Found{"@CLR2EOS@", "control:clear_to_end_of_screen CLR2EOS 9"},
        Found{"@POS:40@", "control:pos POS:40 8 arg=40 at=40,0"},
        Found{"@FILL:-=@", "control:fill FILL:-= 9 arg=-="}, Found{"@CRLF@", "control:crlf CRLF 6"},
        Found{"@!HR@", "control:ctrl_a !HR 5 arg=HR"}, Found{"@AT@", "control:at AT 4"},
        Found{"@U+2713@", "control:character U+2713 8 U+10003"},
        Found{"@U+2713,FB@", "control:character U+2713,FB 11 arg=,FB U+10003"},
        Found{"@U+@", "control:character U+ 4"}, Found{"@U+,41@", "control:character U+,41 7 arg=,41"},
        Found{"@U+110000@", "control:character U+110000 10 U+1114112"}, Found{"@U+XYZ@", "none"},
        Found{"@CHECKMARK@", "control:character CHECKMARK 11 U+10003"},
        Found{"@WIDE:Hi@", "control:wide_text WIDE:Hi 9 arg=Hi"},
        // Hot spots show their text only.
        Found{"@~Quit~Q@", "hot_spot ~Quit~Q 9 arg=Quit"}, Found{"@`Read`R@", "hot_spot `Read`R 9 arg=Read"},
        Found{"@~*@", "hot_spot ~* 4 arg=*"},
        // Files, sections of the expander, invisible codes, codes that run something.
        Found{"@INCLUDE:%zmenu/head.msg@", "file:include INCLUDE:%zmenu/head.msg 25 arg=%zmenu/head.msg"},
        Found{"@TYPE:news.msg@", "file:type TYPE:news.msg 15 arg=news.msg"},
        Found{"@MENU:main@", "file:menu MENU:main 11 arg=main"},
        Found{"@CONDMENU:extra@", "file:cond_menu CONDMENU:extra 16 arg=extra"},
        Found{"@SHOW@", "section:show SHOW 6"}, Found{"@SHOW:SYSOP@", "section:show SHOW:SYSOP 12 arg=SYSOP"},
        Found{"@PAUSE@", "invisible PAUSE 7"}, Found{"@MORE@", "invisible MORE 6"},
        Found{"@NOPAUSE@", "invisible NOPAUSE 9"}, Found{"@POFF@", "invisible POFF 6"},
        Found{"@PON@", "invisible PON 5"}, Found{"@HOT@", "invisible HOT 5"},
        Found{"@HOT:off@", "invisible HOT:off 9 arg=off"}, Found{"@DELAY:5@", "invisible DELAY:5 9 arg=5"},
        Found{"@BELL@", "invisible:bell BELL 6"}, Found{"@EXEC:?door@", "runs EXEC:?door 12 arg=?door"},
        Found{"@EXEC_XTRN:LORD@", "runs EXEC_XTRN:LORD 16 arg=LORD"}, Found{"@EXEC@", "none"},
        Found{"@JS:load('x')@", "runs JS:load('x') 14 arg=load('x')"},
        Found{"@HANGUP@", "runs:hang_up HANGUP 8"},
        // Values, aliases and prefixes among them.
        Found{"@BOARDNAME@", "value BOARDNAME 11"}, Found{"@NODE@", "value NODE 6"},
        Found{"@NODE2@", "value NODE2 7 arg=2"}, Found{"@NODEX@", "none"},
        Found{"@MAILW:0|TL11@", "value MAILW:0 14 arg=0"}, Found{"@SMB_AREA@", "value SMB_AREA 10"},
        Found{"@SMB_FOO@", "none"}, Found{"@FILE_NAME@", "value FILE_NAME 11"},
        Found{"@DATE:%H:%M-L9@", "value DATE:%H:%M-L9 15 arg=%H:%M-L9"},
        // Names the BBS knows that the rules file lists, as the BBS takes them.
        Found{"@UPTIME-L7@", "value UPTIME 11"}, Found{"@LTODAY|L5@", "value LTODAY 11"},
        Found{"@TTODAY@", "value TTODAY 8"}, Found{"@TPERD@", "value TPERD 7"},
        Found{"@MSGREPLY@", "value MSGREPLY 10"}, Found{"@MSGREREAD@", "value MSGREREAD 11"},
        Found{"@BTODAY@", "value BTODAY 8"}, Found{"@CDTPERD@", "value CDTPERD 9"},
        Found{"@DLB|R9@", "value DLB 8"}, Found{"@TLEFT:M@", "value TLEFT:M 9 arg=M"},
        Found{"@STATS.DLB:G@", "value STATS.DLB:G 13 arg=G"},
        Found{"@STATS.LOGONS@", "value STATS.LOGONS 14"},
        Found{"@STATS.NOSUCH@", "invisible STATS.NOSUCH 14 arg=NOSUCH"},
        Found{"@LOCAL-IP-L12@", "value LOCAL-IP 14"}, Found{"@MAILR#0@", "value MAILR#0 9 arg=0"},
        Found{"@YESNO:0@", "value YESNO:0 9 arg=0"}, Found{"@LASTON:%Y@", "value LASTON:%Y 11 arg=%Y"},
        Found{"@FREE@", "value FREE 6"}, Found{"@UNKNOWN_USER@", "value UNKNOWN_USER 14"},
        Found{"@PROP:x@", "invisible PROP:x 8 arg=x"}, Found{"@MSG_VOTED@", "invisible MSG_VOTED 11"},
        Found{"@GETDIM@", "invisible GETDIM 8"}, Found{"@NODE01@", "value NODE01 8 arg=01"},
        // Outside a message or file listing, and without JavaScript, shown as typed.
        Found{"@FILE_SIZE@", "none"}, Found{"@FILE_BYTES:K@", "none"}, Found{"@CURMSGNUM@", "none"},
        Found{"@MSG_SUBJECT-L20@", "none"}, Found{"@JS_VER@", "none"}),
    [](const auto& test) { return case_name(test.index, test.param.text); });

// One modifier case. Here the code is the entire input, with no text after it, which is what lets
// the test compare the length with the size of the string.
struct Modified {
    std::string code;
    // The name as it stands before the modifier. For @DATE:%H:%M-L9@ it keeps "-L9", because after
    // a colon the - belongs to the argument.
    std::string name;
    // The parsed result, with the defaults already applied. @BBS-L####@ is 11 bytes long and so
    // expects width 11; in @BBS-L##30@ the digits win over the length and give 30; a number too
    // large for the parser ends at max_at_code_number instead of wrapping.
    Format format;
};

class Modifiers : public testing::TestWithParam<Modified> {};

// Checks the parse alone, without printing. The ASSERT has to come before the comparisons, because
// they dereference the optional; it ends this case and the other cases still run.
TEST_P(Modifiers, Parse) {
    const auto code = find_at_code(GetParam().code);
    ASSERT_TRUE(code) << GetParam().code;
    EXPECT_EQ(code->name, GetParam().name);
    EXPECT_EQ(code->format, GetParam().format) << GetParam().code;
    // The modifier must be counted in the length as well, or a caller that skips by it would print
    // the rest of the modifier as text.
    EXPECT_EQ(code->length, GetParam().code.size());
}

// Builds an expected Format on one line of the table. An empty width means that no width applies,
// which differs from a width of 0: @BBS@ prints its full value and @BBS-L0@ prints nothing. For
// @MAILW:0|TL11@ the call is format(Modifier::left, 11, true).
constexpr Format format(Modifier modifier, std::optional<unsigned> width, bool thousands = false,
                        bool upper = false) {
    // Starts from a default Format, so a field not set below keeps the same default that the
    // parser's result is compared with.
    Format f;
    f.modifier = modifier;
    f.width = width;
    f.thousands = thousands;
    f.upper = upper;
    return f;
}

// After - one modifier, after | letters that combine; without digits L, R
// and C take the code's whole length; none with - when the name holds a :.
INSTANTIATE_TEST_SUITE_P(
    Parse, Modifiers,
    testing::Values(Modified{"@ALIAS-L30@", "ALIAS", format(Modifier::left, 30)},
                    Modified{"@ALIAS-L@", "ALIAS", format(Modifier::left, 9)},
                    Modified{"@ALIAS-R###########@", "ALIAS", format(Modifier::right, 20)},
                    Modified{"@BBS-L####@", "BBS", format(Modifier::left, 11)},
                    Modified{"@BBS-L##30@", "BBS", format(Modifier::left, 30)},
                    Modified{"@BBS-C20@", "BBS", format(Modifier::centre, 20)},
                    Modified{"@BBS-L5-R3@", "BBS", format(Modifier::left, 5)},
                    Modified{"@BBS-L99999999999@", "BBS", format(Modifier::left, max_at_code_number)},
                    Modified{"@UN|L#@", "UN", format(Modifier::left, 7)},
                    Modified{"@MAILW:0|TL11@", "MAILW:0", format(Modifier::left, 11, true)},
                    Modified{"@TUSER|TR5@", "TUSER", format(Modifier::right, 5, true)},
                    Modified{"@OS_VER|>@", "OS_VER", format(Modifier::no_cut, std::nullopt)},
                    Modified{"@USER|UC12@", "USER", format(Modifier::centre, 12, false, true)},
                    Modified{"@NODE-Z3@", "NODE", format(Modifier::zeros, 3)},
                    Modified{"@NODE-Z@", "NODE", format(Modifier::zeros, std::nullopt)},
                    Modified{"@TUSER-T5@", "TUSER", format(Modifier::none, 5, true)},
                    Modified{"@USER-U@", "USER", format(Modifier::none, std::nullopt, false, true)},
                    Modified{"@USER-U10@", "USER", format(Modifier::none, 10, false, true)},
                    Modified{"@USER-W@", "USER", format(Modifier::wide, std::nullopt)},
                    Modified{"@USER->@", "USER", format(Modifier::no_cut, std::nullopt)},
                    Modified{"@DATE:%H:%M-L9@", "DATE:%H:%M-L9", {}},
                    Modified{"@FILL:-|C@", "FILL:-", format(Modifier::centre, 10)}),
    [](const auto& test) { return case_name(test.index, test.param.code); });

// 12:00:00 UTC on Friday 25 December 2026.
constexpr std::int64_t christmas_noon = 1798200000;

// One expansion case. The members with defaults stand last, so most rows can stop after the
// expected text; a row that needs an offset but no samples passes {} to reach it.
struct Expanded {
    std::string code;
    // The column where printing starts, counted from 0. The last of the 80 columns stays free, so
    // a cut value gets 79 minus this number: at 72, @BBS-L30@ has 7 columns left and prints
    // "Example".
    std::size_t column = 0;
    std::string expected;
    std::vector<std::pair<std::string, std::string>> samples{};
    // Seconds added to the UTC clock for local time. With 13 * 3600, noon on 25 December becomes
    // 01:00 on the 26th, so @DATE@ moves to 12/26/26 while @DATE_UTC@ stays on the 25th.
    std::int64_t utc_offset = 0;
};

class Expand : public testing::TestWithParam<Expanded> {};

// Finds the code first and then prints it, as a caller would, so a case here also fails when
// recognition breaks. The clock is fixed to one moment, which keeps the date and time cases
// independent of the day the tests run.
TEST_P(Expand, Prints) {
    const auto code = find_at_code(GetParam().code);
    ASSERT_TRUE(code) << GetParam().code;
    Samples samples;
    samples.clock = christmas_noon;
    samples.utc_offset = GetParam().utc_offset;
    // Assignment through operator[] adds the name or replaces it, so the last of two equal names
    // in a row would count.
    for (const auto& [name, value] : GetParam().samples) samples.values[name] = value;
    EXPECT_EQ(expand(*code, samples, GetParam().column), GetParam().expected) << GetParam().code;
}

// Thousands separators go in before the cut: 1234567 under T3 becomes "1,234,567" and then "1,2".
// The margin counts the same way for built-in values: @DATETIME@ at column 60 keeps 19 of its 24
// bytes. @WHO@, whose value holds line ends, is printed whole even at column 70. The uptime cases
// are one duration of 3740 seconds: 1:02:20, or 62 whole minutes. "\xF8" and "C" are separate
// literals because C is a hexadecimal digit and would otherwise join the escape.
INSTANTIATE_TEST_SUITE_P(
    Values, Expand,
    testing::Values(
        // Stand-ins, and the sysop's own under the code's name or its alias's.
        Expanded{"@BBS@", 0, "Example BBS"}, Expanded{"@SYSOP@", 0, "The Sysop"},
        Expanded{"@LOCATION@", 0, "Anytown, USA"}, Expanded{"@USER@", 0, "Guest"}, Expanded{"@NODE@", 0, "1"},
        Expanded{"@TNODES@", 0, "4"}, Expanded{"@BOARDNAME@", 0, "Example BBS"},
        Expanded{"@BOARDNAME@", 0, "Vorn's Place", {{"BBS", "Vorn's Place"}}},
        Expanded{"@BBS@", 0, "Example BBS", {{"BOARDNAME", "Vorn's Place"}}},
        Expanded{"@NN@", 0, "3", {{"NODE", "3"}}}, Expanded{"@NODE2@", 0, "  2  Waiting for a caller\r\n"},
        Expanded{"@NODE2@", 0, "Node 2: Vorn", {{"NODE2", "Node 2: Vorn"}}}, Expanded{"@Yes@", 0, "Yes"},
        Expanded{"@Yes@", 0, "Sure", {{"Yes", "Sure"}}}, Expanded{"@GL@", 0, "1   "},
        Expanded{"@GR@", 0, "   1"}, Expanded{"@GR@", 0, "  12", {{"GR", "12"}}},
        // The clock, at the BBS's widths; a sysop's date is made to fit.
        Expanded{"@DATE@", 0, "12/25/26"}, Expanded{"@TIME@", 0, "12:00 pm"},
        Expanded{"@DATETIME@", 0, "Fri Dec 25 2026 12:00 pm"}, Expanded{"@SYSTIME@", 0, "12:00 pm"},
        Expanded{"@TIME@", 0, "07:00 am", {}, -5 * 3600},
        Expanded{"@TIME_UTC@", 0, "12:00 pm", {}, -5 * 3600},
        Expanded{"@DATE@", 0, "12/26/26", {}, 13 * 3600},
        Expanded{"@DATE_UTC@", 0, "12/25/26", {}, 13 * 3600},
        Expanded{"@LASTON@", 0, "Fri Dec 25 2026 12:00 pm"}, Expanded{"@LASTDATEON@", 0, "12/25/26"},
        Expanded{"@DATE@", 0, "2026-12-", {{"DATE", "2026-12-25"}}},
        Expanded{"@DATE@", 0, "today   ", {{"DATE", "today"}}}, Expanded{"@DATE:%Y-%m-%d@", 0, "2026-12-25"},
        Expanded{"@UTC:%H:%M:%S@", 0, "12:00:00", {}, 3600},
        Expanded{"@TIME:%H:%M:%S@", 0, "13:00:00", {}, 3600},
        Expanded{"@DATE:%A\\x20%e\\x20%B@", 0, "Friday 25 December"},
        Expanded{"@DATE:%j%a%b%y%I%p%D%F%T%R%%%Q@", 0, "359FriDec2612PM12/25/262026-12-2512:00:0012:00%%Q"},
        // Modifiers: exactly n columns, or the code's own length.
        Expanded{"@BBS-L20@", 0, "Example BBS         "}, Expanded{"@BBS-R20@", 0, "         Example BBS"},
        Expanded{"@BBS-C20@", 0, "    Example BBS     "}, Expanded{"@BBS-L5@", 0, "Examp"},
        Expanded{"@SYSOP-L###@", 0, "The Sysop   "},
        Expanded{"@ALIAS-R###########@", 0, "               Guest"}, Expanded{"@BBS-L0@", 0, ""},
        Expanded{"@NODE-Z3@", 0, "001"}, Expanded{"@NODE-Z@", 0, "1"},
        Expanded{"@NODE-Z15@", 0, "00000000001"}, Expanded{"@USERNUM-Z3@", 0, "123", {{"USERNUM", "12345"}}},
        Expanded{"@TUSER-T@", 0, "1,234,567", {{"TUSER", "1234567"}}},
        Expanded{"@TUSER-T3@", 0, "1,2", {{"TUSER", "1234567"}}},
        Expanded{"@TUSER-T@", 0, "-123,456", {{"TUSER", "-123456"}}},
        Expanded{"@TUSER-T@", 0, "12ab345", {{"TUSER", "12ab345"}}},
        Expanded{"@MAILW:0|TL11@", 0, "0          "},
        Expanded{"@MAILW:0|TL11@", 0, "1,234,567  ", {{"MAILW", "1234567"}}},
        Expanded{"@USER-U@", 0, "GUEST"}, Expanded{"@USER-U8@", 0, "GUEST   "},
        Expanded{"@NODE-L2@", 0, "1 "}, Expanded{"@TTOTAL:C|L9@", 0, "1m       "},
        Expanded{"@CREDITS:V|R9@", 0, "     1000"},
        Expanded{"@MAXCALLS|TR5@", 0, "    2", {{"MAXCALLS", "2"}}}, Expanded{"@USER|UR8@", 0, "   GUEST"},
        Expanded{"@USER-W@", 0, "G u e s t "},
        // The margin: nothing a code prints reaches the last column, unless
        // > says so; double width is never cut.
        Expanded{"@BBS-L30@", 72, "Example"}, Expanded{"@BBS@", 78, "E"}, Expanded{"@BBS@", 79, ""},
        Expanded{"@BBS@", 200, ""}, Expanded{"@BBS->@", 75, "Example BBS"},
        Expanded{"@OS_VER|>@", 78, "Linux"}, Expanded{"@USER-W@", 75, "G u e s t "},
        Expanded{"@DATETIME@", 60, "Fri Dec 25 2026 12:"},
        Expanded{"@WHO@",
                 70,
                 "Node 1: Guest at the main menu\r\nNode 2: Vorn",
                 {{"WHO", "Node 1: Guest at the main menu\r\nNode 2: Vorn"}}},
        // Characters, in CP437 where the code page has them.
        Expanded{"@AT@", 0, "@"}, Expanded{"@AT@", 79, ""}, Expanded{"@AT-R3@", 0, "  @"},
        Expanded{"@U+221A@", 0, "\xFB"}, Expanded{"@U+e9@", 0, "\x82"}, Expanded{"@U+41@", 0, ""},
        Expanded{"@U+2713@", 0, "\xFB"}, Expanded{"@U+2713,FB@", 0, "\xFB"},
        Expanded{"@U+2713!FB@", 0, "\xFB"}, Expanded{"@U+2713:v@", 0, "v"}, Expanded{"@U+1@", 0, ""},
        Expanded{"@CHECKMARK@", 0, "\xFB"}, Expanded{"@ELLIPSIS@", 0, "..."}, Expanded{"@COPY@", 0, "(C)"},
        Expanded{"@SOUNDCOPY@", 0, "(P)"}, Expanded{"@REGISTERED@", 0, "(R)"},
        Expanded{"@TRADEMARK@", 0, "(TM)"},
        Expanded{"@DEGREE_C@", 0,
                 "\xF8"
                 "C"},
        Expanded{"@DEGREE_F@", 0,
                 "\xF8"
                 "F"},
        Expanded{"@TRADEMARK@", 77, "(T"}, Expanded{"@WIDE:Hi@", 0, "H i "},
        // Hot spots show their text, whole.
        Expanded{"@~Quit~Q@", 0, "Quit"}, Expanded{"@~Quit~Q@", 79, "Quit"}, Expanded{"@`Read`R@", 0, "Read"},
        // Spaces to a column, a string to the last column but one.
        Expanded{"@POS:10@", 3, "      "}, Expanded{"@POS:10@", 9, ""}, Expanded{"@POS:10@", 12, ""},
        Expanded{"@FILL:-@", 0, std::string(79, '-')}, Expanded{"@FILL:-@", 70, std::string(9, '-')},
        Expanded{"@FILL:-=@", 75, "-=-="}, Expanded{"@FILL:-@", 79, ""},
        Expanded{"@FILL:*|C@", 10, std::string(60, '*') + std::string(9, ' ')},
        Expanded{"@FILL:=|C@", 3, std::string(74, '=') + "  "},
        Expanded{"@FILL:-|L5@", 1, std::string(78, '-')}, Expanded{"@POS:30|L5@", 1, std::string(33, ' ')},
        Expanded{"@WIDE:Hi|R8@", 0, "    H i "}, Expanded{"@WIDE:Hi|L8@", 0, "H i     "},
        // Codes that print nothing.
        Expanded{"@CLS@", 0, ""}, Expanded{"@EOF@", 0, ""}, Expanded{"@PAUSE@", 0, ""},
        Expanded{"@INCLUDE:x.msg@", 0, ""}, Expanded{"@SYSONLY@", 0, ""}, Expanded{"@EXEC:x@", 0, ""},
        Expanded{"@!HR@", 0, ""},
        // As the BBS printed them for its test user: durations in their
        // formats (the time limits of 999 minutes), credits and bytes.
        Expanded{"@TIMELIMIT@", 0, "999"}, Expanded{"@TIMELIMIT:A@", 0, "16:39:00"},
        Expanded{"@TIMELIMIT:B@", 0, "16:39"}, Expanded{"@TIMELIMIT:C@", 0, "16.6h"},
        Expanded{"@TIMELIMIT:D@", 0, "16.6 hours"}, Expanded{"@TIMELIMIT:S@", 0, "59940"},
        Expanded{"@TIMELIMIT:V@", 0, "16h 39m"}, Expanded{"@TIMELIMIT:W@", 0, "16 hours 39 minutes"},
        Expanded{"@TIMELIMIT:VM@", 0, "16h 39m"}, Expanded{"@TIMELIMIT:x@", 0, "999"},
        Expanded{"@TPERD@", 0, "16:39"}, Expanded{"@TPERC:M@", 0, "999"},
        Expanded{"@MPERD:F@", 0, "16:39:00"}, Expanded{"@TBANKED@", 0, "00:00"},
        Expanded{"@TBANKED:F@", 0, "00:00:00"}, Expanded{"@TBANKED:A@", 0, "0"},
        Expanded{"@TBANKED:C@", 0, "0m"}, Expanded{"@TBANKED:W@", 0, "0 minutes"},
        Expanded{"@STATS.TIMEON:T@", 0, "00:00"}, Expanded{"@STATS.TTODAY:D@", 0, "0 minutes"},
        Expanded{"@TUSED:A@", 0, "1:00"}, Expanded{"@TUSED:D@", 0, "1 minute"},
        Expanded{"@TUSED:W@", 0, "1 minute"}, Expanded{"@TUSED:V@", 0, "1m"}, Expanded{"@TUSED:B@", 0, "1"},
        Expanded{"@TUSED:T@", 0, "00:01"},
        // The uptime after an hour and two minutes, as the BBS printed it; W
        // cut at the margin.
        Expanded{"@UPTIME@", 0, "1h"}, Expanded{"@UPTIME:A@", 0, "1:02:20"},
        Expanded{"@UPTIME:B@", 0, "1:02"}, Expanded{"@UPTIME:C@", 0, "1h"},
        Expanded{"@UPTIME:D@", 0, "1 hour"}, Expanded{"@UPTIME:F@", 0, "01:02:20"},
        Expanded{"@UPTIME:M@", 0, "62"}, Expanded{"@UPTIME:S@", 0, "3740"},
        Expanded{"@UPTIME:T@", 0, "01:02"}, Expanded{"@UPTIME:V@", 0, "1h 2m"},
        Expanded{"@UPTIME:W@", 66, "1 hour 2 minu"}, Expanded{"@CDTLEFT@", 0, "10.0M"},
        Expanded{"@CDTLEFT:B@", 0, "10485760"}, Expanded{"@CDTLEFT:G@", 0, "0.01"},
        Expanded{"@CDTLEFT:K@", 0, "10240"}, Expanded{"@CDTLEFT:M@", 0, "10.0"},
        Expanded{"@DLB:G@", 0, "0.00"}, Expanded{"@STATS.ULB:M@", 0, "0.0"},
        Expanded{"@DLB|R9@", 0, "        0"}, Expanded{"@LTODAY|L5@", 0, "1    "},
        Expanded{"@TTODAY-R8@", 0, "   00:00", {{"TTODAY", "00:00"}}},
        Expanded{"@UPTIME-L7@", 0, "0m     ", {{"UPTIME", "0m"}}},
        Expanded{"@TLEFT:M@", 0, "546", {{"TLEFT:M", "546"}}}, Expanded{"@STATS.NOSUCH@", 0, ""},
        Expanded{"@STATS.LOGONS|Z3@", 0, "000"}, Expanded{"@MSGREPLY@", 0, "A"},
        Expanded{"@MSGREREAD@", 0, "R"}, Expanded{"@BTODAY@", 0, "0"}, Expanded{"@CDTPERD@", 0, "0"},
        Expanded{"@MAILW#1@", 0, "0"}, Expanded{"@FILEKB:0@", 0, "0.0"}, Expanded{"@YESNO:0|L5@", 0, "Yes  "},
        Expanded{"@FREE-L6@", 0, "FREE  "}, Expanded{"@LANG@", 0, "English"},
        Expanded{"@UNKNOWN_USER@", 0, "UNKNOWN USER"}, Expanded{"@BDATEFMT|L12@", 0, "MM/DD/YYYY  "},
        Expanded{"@BUILD_DATE@", 0, "Jan  3 2027"}, Expanded{"@FIRSTTIMEON@", 0, "12:00 pm"},
        Expanded{"@DATETIMEZONE@", 0, "Fri Dec 25 2026 12:00 pm UTC"},
        Expanded{"@DATETIMEZONE@", 0, "Fri Dec 25 2026 01:00 pm CET", {{"TIMEZONE", "CET"}}, 3600},
        Expanded{"@DATETIME_UTC@", 0, "Fri Dec 25 2026 12:00 pm", {}, 3600}, Expanded{"@EXDATE@", 0, "never"},
        Expanded{"@USER|UW@", 0, "TESTER", {{"USER", "Tester"}}},
        // Characters as the BBS picks them: its own likenesses, ASCII and
        // unknown ones as nothing, a , or : fallback before the glyph.
        Expanded{"@U+A5@", 0, "\x9E"}, Expanded{"@U+C0@", 0, "\x85"}, Expanded{"@U+B5@", 0, ""},
        Expanded{"@U+2013!41@", 0, "-"}, Expanded{"@U+20AC!41@", 0, "A"}, Expanded{"@U+2713,41@", 0, "A"},
        Expanded{"@U+41,42@", 0, "B"}, Expanded{"@U+20AC:EUR@", 0, "EUR"}, Expanded{"@U+@", 0, ""},
        Expanded{"@U+110000@", 0, ""}, Expanded{"@U+263A@", 0, ""}),
    [](const auto& test) { return case_name(test.index, test.param.code); });

// The date and time codes keep their widths whatever the clock says.
TEST(AtCodeClock, FixedWidths) {
    // The three texts hold for an offset of 0; with the other offsets the case gives only its
    // clock.
    struct Case {
        std::int64_t clock;
        std::string date, time, datetime;
    };
    // The cases take in the epoch, the second before it, a leap day in a century year and both
    // ends of the 64-bit range. Years of many digits must not widen a field: the date shows the
    // last two digits of 292277026596, and the date with time is cut to 24 bytes, losing the hour.
    // For the year -292277022657 the two digits are 43, not 57, since the remainder is taken
    // upwards from the lower hundred.
    const std::vector<Case> cases{
        {0, "01/01/70", "12:00 am", "Thu Jan 01 1970 12:00 am"},
        {-1, "12/31/69", "11:59 pm", "Wed Dec 31 1969 11:59 pm"},
        {951782400, "02/29/00", "12:00 am", "Tue Feb 29 2000 12:00 am"},
        {951782400 + 86400 + 13 * 3600 + 5 * 60, "03/01/00", "01:05 pm", "Wed Mar 01 2000 01:05 pm"},
        {std::numeric_limits<std::int64_t>::max(), "12/04/96", "03:30 pm", "Sun Dec 04 292277026596 "},
        {std::numeric_limits<std::int64_t>::min(), "01/27/43", "08:29 am", "Sun Jan 27 -292277022657"},
    };
    for (const Case& c : cases) {
        // The offsets of +14 and -12 hours matter most at the two extreme clocks: the plain sum of
        // the largest clock and 14 hours, or of the smallest and -12 hours, does not fit in 64
        // bits. A result of the right width is still expected there.
        for (const std::int64_t offset :
             {std::int64_t{0}, std::int64_t{14 * 3600}, std::int64_t{-12 * 3600}}) {
            Samples samples;
            samples.clock = c.clock;
            samples.utc_offset = offset;
            // The optional is dereferenced without a check, so pass only texts that are known to
            // be codes. Samples is captured by reference and belongs to the same turn of the loop.
            const auto shown = [&samples](std::string_view text) {
                return expand(*find_at_code(text), samples, 0, 200);
            };
            // The widths are checked for each clock and offset, since layouts rely on them: 8 for
            // "12/25/26" and "12:00 pm", 24 for "Fri Dec 25 2026 12:00 pm".
            EXPECT_EQ(shown("@DATE@").size(), 8U) << c.clock;
            EXPECT_EQ(shown("@TIME@").size(), 8U) << c.clock;
            EXPECT_EQ(shown("@DATETIME@").size(), 24U) << c.clock;
            // The table holds UTC texts, so the exact comparison is made without an offset.
            if (offset == 0) {
                EXPECT_EQ(shown("@DATE@"), c.date);
                EXPECT_EQ(shown("@TIME@"), c.time);
                EXPECT_EQ(shown("@DATETIME@"), c.datetime);
            }
        }
    }
}

// The calendar is proleptic Gregorian for every 64-bit clock: past the
// year 32767 and before the year 0, its cycle of 400 years (146,097 days)
// keeps dates and weekdays.
TEST(AtCodeClock, GivesTheDateOfAnyClock) {
    // The cycle is 12,622,780,800 seconds, too many for 32 bits, hence the 64-bit factor. Its
    // 146,097 days are exactly 20,871 weeks, which is why a shift by whole cycles keeps the
    // weekday as well as the date.
    constexpr std::int64_t cycle = std::int64_t{146097} * 86400;
    // Moving by 95 cycles adds 38,000 years (2026 to 40026), and going back 10 takes off 4,000 (to
    // -1974). The year 0 exists and is a leap year: its 29 February is day 060, and the second
    // before its first day falls in the year -1, on day 365. Years are printed without padding,
    // the day of the year with three digits.
    const std::vector<std::pair<std::int64_t, std::string>> cases{
        {christmas_noon, "Friday_2026-12-25_12:00:00_359"},
        {christmas_noon + 95 * cycle, "Friday_40026-12-25_12:00:00_359"},
        {christmas_noon - 10 * cycle, "Friday_-1974-12-25_12:00:00_359"},
        {-62135596800, "Monday_1-01-01_00:00:00_001"},
        {-62167219200, "Saturday_0-01-01_00:00:00_001"},
        {-62167219201, "Friday_-1-12-31_23:59:59_365"},
        {-62162035201, "Tuesday_0-02-29_23:59:59_060"},
        {std::numeric_limits<std::int64_t>::max(), "Sunday_292277026596-12-04_15:30:07_339"},
    };
    for (const auto& [clock, expected] : cases) {
        Samples samples;
        samples.clock = clock;
        // Underscores separate the fields because white space would keep the text from being a
        // code. UTC is used, so no offset enters the result.
        EXPECT_EQ(expand(*find_at_code("@UTC:%A_%F_%T_%j@"), samples, 0, 200), expected) << clock;
    }
}

// Asks whether the printed width can be known without the value. @BBS-L@ is fixed, since L without
// digits takes the code's own 7 bytes, and so is @GR@, which pads to 4. @CLS@ counts as fixed
// because it prints nothing. @BBS-Z@ has no width to keep to, and @TUSER-T5@ counts as not fixed
// although it names one.
TEST(AtCodeWidth, FixedOrTheValues) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"@DATE@", true},       {"@TIME@", true},       {"@DATETIME@", true},    {"@SYSDATE@", true},
        {"@BBS-L30@", true},    {"@BBS-L@", true},      {"@BBS-R5@", true},      {"@BBS-C5@", true},
        {"@NODE-Z3@", true},    {"@USER-U10@", true},   {"@GR@", true},          {"@AT@", true},
        {"@CLS@", true},        {"@BBS@", false},       {"@BBS-Z@", false},      {"@TUSER-T5@", false},
        {"@USER-U@", false},    {"@USER-W@", false},    {"@Yes@", false},        {"@DATE:%Y@", false},
        {"@BOARDNAME@", false}, {"@BUILD_DATE@", true}, {"@FIRSTTIMEON@", true}, {"@DATETIME_UTC@", true},
        {"@UPTIME-L7@", true},  {"@TTODAY@", false},    {"@EXDATE@", false},     {"@DATETIMEZONE@", false},
        {"@CDTLEFT@", false}};
    for (const auto& [text, fixed] : cases) EXPECT_EQ(width_is_fixed(*find_at_code(text)), fixed) << text;
}

// One centred line: the text that follows @CENTER@, what is to be shown, and how far the reader
// must advance.
struct Centred {
    std::string rest;
    std::string text;
    // Bytes taken from the input, not the size of the shown text. "@BBS@ \t \r\n" takes 5 for the
    // code, 3 for the white space and 2 for the line end, 10 in all, although "Example BBS" has 11
    // bytes.
    std::size_t length;
};

class CentredLines : public testing::TestWithParam<Centred> {};

// Centred lines follow rules of their own, which the table pins down. A code of 32 bytes is
// expanded and one of 33 stays text; W does not widen; R90 gives its full 90 columns with no cut
// at the margin. The byte after a \x01 is copied with it, so an @ there starts no code. White
// space is removed at the end only, so the blanks that R20 puts in front stay. Input longer than
// max_centred_line is taken up to that limit, and the length says so.
TEST_P(CentredLines, Expand) {
    Samples samples;
    samples.clock = christmas_noon;
    const CentredLine line = expand_centred_line(GetParam().rest, samples);
    EXPECT_EQ(line.text, GetParam().text) << GetParam().rest;
    EXPECT_EQ(line.length, GetParam().length) << GetParam().rest;
}

// The rest of the line after @CENTER@: its codes expanded, unknown ones
// dropped, white space at the end removed, the line end taken too.
INSTANTIATE_TEST_SUITE_P(
    AfterCenter, CentredLines,
    testing::Values(Centred{"Hello\r\nnext", "Hello", 7}, Centred{"Hello\nnext", "Hello", 6},
                    Centred{"Hello\rnext", "Hello", 6}, Centred{"Hello", "Hello", 5}, Centred{"\r\n", "", 2},
                    Centred{"@BBS@ \t \r\n", "Example BBS", 10},
                    Centred{"Welcome to @BBS@, @USER@!\r\n", "Welcome to Example BBS, Guest!", 27},
                    Centred{"@NOSUCH@x\r\n", "x", 11}, Centred{"@bbs@x", "x", 6}, Centred{"@@x", "x", 3},
                    Centred{"@300@x", "x", 6}, Centred{"@BBS\t@x", "x", 7}, Centred{"@EOF@x", "x", 6},
                    Centred{"@SYSONLY@x", "x", 10}, Centred{"@CLS@x", "x", 6}, Centred{"@~Quit~Q@x", "x", 10},
                    Centred{"@!HR@x", "x", 6},
                    Centred{"mail a@b.org or c@d.org", "mail a@b.org or c@d.org", 23},
                    Centred{"@BBS-L" + std::string(25, '#') + "@", "Example BBS", 32},
                    Centred{"@BBS-L" + std::string(26, '#') + "@", "@BBS-L" + std::string(26, '#') + "@", 33},
                    Centred{"@BBS-R20@", "         Example BBS", 9}, Centred{"@BBS-W@", "Example BBS", 7},
                    Centred{"@BBS-R90@", std::string(79, ' ') + "Example BBS", 9},
                    Centred{"@AT@@CHECKMARK@@DATE@",
                            "@\xFB"
                            "12/25/26",
                            21},
                    Centred{"\x01h\x01"
                            "cHi @Yes@\r\n",
                            "\x01h\x01"
                            "cHi Yes",
                            14},
                    Centred{"\x01@BBS@", "\x01@BBS@", 6},
                    Centred{std::string(300, 'x') + "\r\n", std::string(max_centred_line, 'x'),
                            max_centred_line}),
    [](const auto& test) { return case_name(test.index, test.param.rest); });

// The column is half of what the text leaves free, rounded down: (80 - 5) / 2 = 37.
TEST(CentredColumn, OnEightyColumns) {
    EXPECT_EQ(centred_column(5), 37U);  // "Hello" starts in column 38
    EXPECT_EQ(centred_column(0), 40U);
    EXPECT_EQ(centred_column(79), 0U);
    // A text as wide as the screen or wider starts at column 0. The values are unsigned, so
    // subtracting 200 from 80 without a check would wrap to a huge column.
    EXPECT_EQ(centred_column(80), 0U);
    EXPECT_EQ(centred_column(200), 0U);
    // The second argument replaces the 80 columns: (40 - 10) / 2 = 15.
    EXPECT_EQ(centred_column(10, 40), 15U);
}

// Covers the NAME=value form. The first = splits the text, so "STATE=a=b" stores "a=b"; an empty
// value is accepted, but an empty name or a missing = is refused. A name given twice keeps the
// later value.
TEST(AtCodeSamples, NameEqualsValue) {
    Samples samples;
    EXPECT_TRUE(add_sample(samples, "BBS=Vorn's Place"));
    EXPECT_TRUE(add_sample(samples, "SYSOP="));
    EXPECT_TRUE(add_sample(samples, "STATE=a=b"));
    EXPECT_TRUE(add_sample(samples, "BBS=The Vorn"));
    EXPECT_FALSE(add_sample(samples, "=x"));
    EXPECT_FALSE(add_sample(samples, "BBS"));
    EXPECT_FALSE(add_sample(samples, ""));
    const std::map<std::string, std::string, std::less<>> expected{
        {"BBS", "The Vorn"}, {"SYSOP", ""}, {"STATE", "a=b"}};
    // Comparing the whole map also proves that the three refused texts left nothing behind.
    EXPECT_EQ(samples.values, expected);
    // A sample that is present but empty counts as the value: the code prints nothing and does not
    // fall back to "The Sysop".
    EXPECT_EQ(expand(*find_at_code("@SYSOP@"), samples, 0), "");
}

// What a caller of find_at_code() and expand() does with a line: an @ that
// starts no code is shown and reading goes on at the next byte.
std::string shown(std::string_view line, std::size_t column = 0) {
    const Samples samples;
    std::string out;
    // The index has no step in the loop header because a turn advances either by a whole code or
    // by one byte.
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '@') {
            // The text is passed from the @ to the end of the line, since find_at_code() expects
            // the code at its very start and looks for the closing @ itself.
            if (const auto code = find_at_code(line.substr(i))) {
                // The margin depends on where the output stands, not on the input, so the column
                // is counted from what has been printed so far. This holds for output of one byte
                // per column without line ends.
                out += expand(*code, samples, column + out.size());
                // The length covers both @ signs, so reading resumes after the closing one and
                // what was printed is not read again as a code.
                i += code->length;
                continue;
            }
        }
        // Moving by a single byte lets the closing @ of an unknown name open the next code:
        // @NOSUCH@BBS@ prints "@NOSUCH" and then expands @BBS@.
        out += line[i++];
    }
    return out;
}

TEST(AtCodeLine, AsTheCallerShowsIt) {
    EXPECT_EQ(shown("@NOSUCH@BBS@"), "@NOSUCHExample BBS");
    EXPECT_EQ(shown("a@b.org or c@d.org"), "a@b.org or c@d.org");
    EXPECT_EQ(shown("@bbs@ @BBS@"), "@bbs@ Example BBS");
    EXPECT_EQ(shown("@@BBS@@"), "@Example BBS@");
    EXPECT_EQ(shown("@300@BBS@"), "@300Example BBS");
    // The cut value fills columns 72 to 78, and the "!" then lands in the last column, because the
    // margin limits codes and not plain text.
    EXPECT_EQ(shown(std::string(72, 'x') + "@BBS-L30@!"), std::string(72, 'x') + "Example!");
    // The @ that @AT@ prints is output, and the remaining "BBS@" has no opening sign, so no second
    // code arises.
    EXPECT_EQ(shown("@AT@BBS@"), "@BBS@");
    // A hot spot adds its text alone, @PAUSE@ adds nothing, and "Guest" is padded to 10 columns
    // before the final bar.
    EXPECT_EQ(shown("Hi @~Quit~Q@ @PAUSE@@USER-L10@|"), "Hi Quit Guest     |");
}

// Each name of the catalogue is found as itself, and is there once (that it
// is sorted, the catalogue's static_assert proves).
TEST(AtCodeCatalogue, EveryNameFound) {
    // Both tables go through the same checks. The lookup below compares addresses, so the
    // functions must hand out views of the same stored entries on each call, not copies.
    for (const auto table : {at_code_catalogue(), display_loop_codes()}) {
        // Keyed by name and kind of match together: one name may stand in a table once as exact
        // and once as a prefix, but not twice with the same match. The set starts anew for each
        // table, so a name may occur in both.
        std::set<std::pair<std::string_view, Match>> seen;
        for (const AtCodeEntry& entry : table) {
            EXPECT_TRUE(seen.emplace(entry.name, entry.match).second) << entry.name;
            // Upper case in the tables is what leaves mixed-case names free to be text strings, as
            // in @Yes@.
            EXPECT_EQ(entry.name.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string_view::npos)
                << entry.name;
            // The bare name is the complete code of an exact entry alone, so the other entries end
            // their checks here.
            if (entry.match != Match::exact) continue;
            // Such an entry is in the table and yet is expected to give no code, so its text
            // reaches the screen unchanged.
            if (entry.as_typed) {
                EXPECT_FALSE(find_at_code('@' + std::string(entry.name) + '@')) << entry.name;
                continue;
            }
            // The display loop takes @CLEAR@ first; with a modifier it is the expander's.
            const bool loop_first = table.data() == at_code_catalogue().data() && entry.name == "CLEAR";
            const auto code = find_at_code('@' + std::string(entry.name) + (loop_first ? "|@" : "@"));
            // A failure here leaves the whole test, not just this turn of the loop, so later
            // entries go unchecked until it is fixed.
            ASSERT_TRUE(code) << entry.name;
            // Compares the address and not the name, which shows that this very entry was chosen
            // even where another one has the same name.
            EXPECT_EQ(code->entry, &entry) << entry.name;
            if (entry.kind == AtKind::value) {
                const std::string value = stand_in(*code, Samples{});
                EXPECT_FALSE(value.empty()) << entry.name;
                if (entry.fixed_width != 0) {
                    EXPECT_EQ(value.size(), entry.fixed_width) << entry.name;
                }
            }
        }
    }
    // An alias names a value with a stand-in of its own.
    for (const AtCodeEntry& entry : at_code_catalogue()) {
        // Picks the aliases: values with neither a sample text nor a clock stamp of their own,
        // which depend on the entry that their key names.
        if (entry.kind != AtKind::value || !entry.sample.empty() || entry.stamp != Stamp::sample) continue;
        // Left out are entries that are shown as typed, which the lookup would not find, and
        // prefixes without a key, which name no other entry to look up.
        if (entry.as_typed || (entry.match == Match::prefix && entry.key.empty())) continue;
        const auto code = find_at_code('@' + std::string(entry.key) + '@');
        ASSERT_TRUE(code) << entry.name;
        // A code can be found without belonging to a table entry, so the pointer is checked before
        // it is used below.
        ASSERT_NE(code->entry, nullptr) << entry.name;
        EXPECT_EQ(code->entry->key, entry.key) << entry.name;
        EXPECT_TRUE(!code->entry->sample.empty() || code->entry->stamp != Stamp::sample) << entry.name;
    }
}

}  // namespace
}  // namespace wug::display
