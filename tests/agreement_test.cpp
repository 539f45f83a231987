// The programs agree on random datafiles: where wugcheck finds no error and
// counts N WUGs, vornwug draws each of WUGs 1 to N, each shows exactly as
// wugview --entries shows it, its display file as wugview --wug shows it,
// and it is empty only where wugcheck warned so.
// The seed is new each run and printed; WUG_AGREEMENT_SEED repeats a run.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/entry_tally.h"
#include "datafile/format.h"
#include "display/frame.h"
#include "draws.h"
#include "reading_rules.h"
#include "support.h"
#include "temp_dir.h"
#include "vornwug/selection.h"
#include "vornwug/vornwug.h"
#include "wugcheck/wugcheck.h"
#include "wugview/wugview.h"

namespace wug {
namespace {

using test::Outcome;
using test::StringSink;

// Draws from the generator a datafile may hold: lines of text, codes and
// CP437, separator lines, blank lines, every line end, and now and then
// something wugcheck must call an error.
class DatafileMaker {
  public:
    explicit DatafileMaker(std::uint32_t seed) : random_(seed) {}

    struct Datafile {
        Layout layout;
        std::string before_count;  // blank space ahead of the count
        std::string count_form;    // the count's digits go where the @ is
        std::string body;          // from the end of the count token on

        [[nodiscard]] std::string with_count(std::uint64_t count) const {
            std::string form = count_form;
            form.replace(form.find('@'), 1, std::to_string(count));
            return before_count + form + body;
        }
    };

    Datafile make() {
        Datafile file;
        file.layout = chance(2) ? Layout::multi_line : Layout::single_line;
        file.before_count = pick({"", "", "", "", " ", "\r\n", "\t \n"});
        file.count_form = pick({"@", "@", "@", "+@", "00@", "@ WUGs", "@\t(kept by hand)"});
        const std::string end = line_end();
        file.body = end;
        if (file.layout == Layout::multi_line) {
            if (chance(8)) file.body += text_line() + line_end();  // never shown
            const int wugs = number(0, 8);
            for (int w = 0; w < wugs; ++w) {
                file.body += separator() + line_end();
                const int lines = chance(6) ? 0 : number(1, 4);
                for (int l = 0; l < lines; ++l) file.body += (chance(8) ? blank() : text_line()) + line_end();
            }
            if (!chance(12)) file.body += separator() + (chance(6) ? "" : line_end());
        } else {
            const int wugs = number(0, 10);
            for (int w = 0; w < wugs; ++w) {
                file.body += (chance(10) ? blank() : text_line());
                if (w + 1 < wugs || !chance(5)) file.body += line_end();
            }
            if (chance(8)) file.body += blank() + line_end();  // left over from editing
        }
        if (chance(10)) file.body += "\032";                         // as DOS editors end a file
        if (chance(25)) file.body += "\032" + text_line() + "\r\n";  // text never read
        if (chance(30)) file.body.insert(random_() % (file.body.size() + 1), 1, '\0');
        return file;
    }

  private:
    bool chance(std::uint32_t one_in) { return random_() % one_in == 0; }
    int number(int least, int most) { return std::uniform_int_distribution<int>(least, most)(random_); }
    std::string pick(std::initializer_list<std::string_view> choices) {
        return std::string(choices.begin()[random_() % choices.size()]);
    }

    std::string line_end() { return chance(10) ? "\n" : chance(30) ? "\r" : "\r\n"; }
    std::string separator() { return pick({";", ";", ";", "*", "; a comment", "*** stars", ";;"}); }
    std::string blank() { return pick({"", "", " ", "\t", "   \t "}); }

    // Text of up to about 79 bytes, now and then longer, as people type it.
    std::string text_line() {
        // Codes and escapes in octal, three digits at most, so a letter
        // after one cannot join it.
        static constexpr std::string_view words[] = {
            "the",   "sysop",     "is",       "not",      "asleep",     "modem", "ratio",      "CONNECT",
            "2400",  "<b>&amp;",  "100%",     "\"quote",  "it's",       "C:\\",  "*stars",     ";semi",
            "~~~~",  "\202t\202", "\333\334", "\311\315", "\001h",      "\001n", "\001r",      "\0014",
            "\001i", "\001z",     "\001l",    "\001\203", "\001/",      "\001]", "\033[1;31m", "\033[0m",
            "\t",    "\a",        "\177",     "\001+",    "\001-",      "\001_", "\001T",      "\001X",
            "\001?", "\001`",     "\001A",    "\022",     "\001\"menu",
        };
        const std::size_t limit = chance(12) ? 200 : chance(6) ? 80 : 79;
        std::string line = chance(8) ? " " : "";
        while (line.size() < limit) {
            const std::string_view word = words[random_() % std::size(words)];
            if (line.size() + word.size() + 1 > limit && !line.empty()) break;
            if (!line.empty() && line.back() != ' ' && chance(2)) line += ' ';
            line += word;
            if (chance(4)) break;
        }
        // A text line starting as a separator would be one: only now and then.
        if (!line.empty() && is_separator(line.front()) && !chance(4)) line.insert(0, " ");
        if (chance(15)) line += ' ';
        return line.substr(0, limit);
    }

    std::mt19937 random_;
};

Outcome wugcheck(std::string_view type) {
    return test::run_in_process("wugcheck", {"--type", type, "wug1.dat"},
                                [](auto all, auto& out, auto& err) { return run_wugcheck(all, out, err); });
}

Outcome wugview(std::vector<std::string_view> args, const std::string& input = "") {
    MemorySource in(input);
    return test::run_in_process("wugview", std::move(args), [&in](auto all, auto& out, auto& err) {
        return run_wugview(all, in, out, err);
    });
}

// The WUGs of the summary line, "wug1.dat: multi-line, 3 WUGs, ...".
std::optional<std::uint64_t> summary_wugs(const std::string& out) {
    const std::size_t from =
        out.rfind("\nwug1.dat: ") == std::string::npos ? 0 : out.rfind("\nwug1.dat: ") + 1;
    const std::string summary = out.substr(from);
    const std::size_t comma = summary.find(", ");
    const std::size_t word = summary.find(" WUG", comma);
    if (comma == std::string::npos || word == std::string::npos) return std::nullopt;
    return std::stoull(summary.substr(comma + 2, word - comma - 2));
}

// The WUGs wugcheck warns are empty: "WUG 3 is empty", "blank lines: WUGs
// 4 to 6 are empty", "WUGs 2 and 3 are empty".
std::set<std::uint64_t> warned_empty(const std::string& out) {
    std::set<std::uint64_t> empty;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start);
        if (line.find(": warning: ") == std::string::npos) continue;
        std::size_t at = line.find(" is empty");
        if (at == std::string::npos) at = line.find(" are empty");
        if (at == std::string::npos) continue;
        // The numbers of the range before it, and the word between them.
        const std::size_t from = line.rfind("WUG", at);
        std::vector<std::uint64_t> numbers;
        std::string joiner;
        std::string word;
        for (std::size_t i = line.find(' ', from); i <= at; ++i) {
            if (i < at && line[i] != ' ') {
                word += line[i];
                continue;
            }
            if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos) {
                numbers.push_back(std::stoull(word));
            } else if (!word.empty()) {
                joiner = word;
            }
            word.clear();
        }
        if (numbers.size() == 1) empty.insert(numbers[0]);
        if (numbers.size() == 2 && joiner == "and") empty.insert({numbers[0], numbers[1]});
        if (numbers.size() == 2 && joiner == "to") {
            for (std::uint64_t w = numbers[0]; w <= numbers[1]; ++w) empty.insert(w);
        }
    }
    return empty;
}

// What wugview --entries shows for each WUG, by its heading, whose line
// ends in `line_end`.
std::map<std::uint64_t, std::string> sections(const std::string& out, std::uint64_t total,
                                              std::string_view line_end) {
    std::map<std::uint64_t, std::string> shown;
    const auto heading = [total, line_end](std::uint64_t wug) {
        return "wug1.dat: WUG " + std::to_string(wug) + " of " + std::to_string(total) +
               std::string(line_end);
    };
    std::size_t at = out.find(heading(1));
    for (std::uint64_t wug = 1; wug <= total && at != std::string::npos; ++wug) {
        const std::size_t from = at + heading(wug).size();
        at = wug == total ? out.size() : out.find(heading(wug + 1), from);
        shown[wug] = out.substr(from, (at == std::string::npos ? out.size() : at) - from);
    }
    return shown;
}

// For each entry of `count`, a clock second whose draw gives it; the same
// counts come up again and again.
const std::map<std::int32_t, std::int64_t>& clocks_for(std::int16_t count) {
    static std::map<std::int16_t, std::map<std::int32_t, std::int64_t>> known;
    auto found = known.find(count);
    if (found == known.end()) found = known.emplace(count, test::clocks_for(count)).first;
    return found->second;
}

class Agreement : public test::InTempDir {};

TEST_F(Agreement, VornwugDrawsEveryWugAsWugcheckAndWugviewSeeIt) {
    const char* given = std::getenv("WUG_AGREEMENT_SEED");
    const std::uint32_t seed = given != nullptr ? static_cast<std::uint32_t>(std::strtoul(given, nullptr, 10))
                                                : std::random_device{}();
    SCOPED_TRACE("WUG_AGREEMENT_SEED=" + std::to_string(seed));
    DatafileMaker maker(seed);
    test::write_file("header1.wug", "");
    test::write_file("footer1.wug", "");
    const std::string banner = test::crlf(display::frame::banner);
    const std::string credit = test::crlf(display::frame::credit);
    const std::string_view entry_colour = display::frame::entry_colour;
    const std::string_view reset = display::frame::colour_reset;

    constexpr int files = 300;
    int clean = 0;
    std::uint64_t drawn = 0;
    std::uint64_t empty = 0;
    for (int f = 0; f < files && !HasFatalFailure(); ++f) {
        const DatafileMaker::Datafile file = maker.make();
        const std::string_view type = file.layout == Layout::single_line ? "1" : "2";
        // The count is what wugcheck finds in the file, so most files check
        // clean; the rest have an error of their own.
        test::write_file("wug1.dat", file.with_count(1));
        const std::optional<std::uint64_t> found = summary_wugs(wugcheck(type).out);
        if (!found || *found == 0) continue;
        const std::string bytes = file.with_count(*found);
        test::write_file("wug1.dat", bytes);
        const Outcome check = wugcheck(type);
        ASSERT_LE(check.status, 1) << check.err;
        if (check.status != 0) continue;
        ++clean;
        const std::uint64_t wugs = *found;
        SCOPED_TRACE(::testing::PrintToString(bytes) + "\n" + check.out);
        ASSERT_EQ(summary_wugs(check.out), wugs);
        const std::set<std::uint64_t> warned = warned_empty(check.out);

        const Outcome plain = wugview({"--plain", "--entries", type, "wug1.dat"});
        const Outcome colour = wugview({"--entries", type, "wug1.dat"});
        ASSERT_EQ(plain.status, 0) << plain.err;
        ASSERT_EQ(colour.status, 0) << colour.err;
        const std::map<std::uint64_t, std::string> plain_shown = sections(plain.out, wugs, "\n");
        const std::map<std::uint64_t, std::string> colour_shown = sections(colour.out, wugs, "\r\n");
        ASSERT_EQ(plain_shown.size(), wugs) << "wugview shows another number of WUGs:\n" << plain.out;

        const std::map<std::int32_t, std::int64_t>& clocks = clocks_for(static_cast<std::int16_t>(wugs));
        for (std::uint64_t wug = 1; wug <= wugs; ++wug) {
            SCOPED_TRACE("WUG " + std::to_string(wug) + " of " + std::to_string(wugs));
            const std::vector<std::string_view> args = {"vornwug", "out.msg", type, "1"};
            StringSink console;
            ASSERT_EQ(run_vornwug(args, clocks.at(static_cast<std::int32_t>(wug)), console), 0)
                << console.data;
            const std::string display = test::read_file("out.msg");
            ASSERT_GE(display.size(), banner.size() + credit.size());
            ASSERT_EQ(display.rfind(banner, 0), 0U);
            ASSERT_EQ(display.substr(display.size() - credit.size()), credit);
            // The WUG in its colours, as it stands in the display file
            // between the header and the footer, both empty here.
            const std::string section =
                display.substr(banner.size(), display.size() - banner.size() - credit.size());
            ASSERT_GE(section.size(), entry_colour.size() + reset.size());
            ASSERT_EQ(section.rfind(entry_colour, 0), 0U);
            ASSERT_EQ(section.substr(section.size() - reset.size()), reset);
            const std::string entry =
                section.substr(entry_colour.size(), section.size() - entry_colour.size() - reset.size());
            ++drawn;

            // The display of that WUG alone, as wugview makes it from the
            // datafile, is the display file vornwug wrote.
            const std::string number = std::to_string(wug);
            EXPECT_EQ(wugview({"--entries", type, "--wug", number, "wug1.dat"}).out,
                      wugview({"out.msg"}).out);
            EXPECT_EQ(wugview({"--plain", "--entries", type, "--wug", number, "wug1.dat"}).out,
                      wugview({"--plain", "out.msg"}).out);
            EXPECT_EQ(wugview({"--plain"}, section).out, plain_shown.at(wug));
            EXPECT_EQ(wugview({}, section).out, colour_shown.at(wug));
            const bool is_empty = is_blank(entry);
            if (is_empty) ++empty;
            EXPECT_EQ(is_empty, warned.contains(wug)) << ::testing::PrintToString(entry);
        }
    }
    std::cout << "agreement: " << files << " random datafiles, " << clean << " error-free, " << drawn
              << " WUGs drawn (" << empty << " empty); seed " << seed << "\n";
    // The maker aims at mostly clean files; far fewer means it no longer does.
    EXPECT_GE(clean, files / 3);
}

}  // namespace
}  // namespace wug
