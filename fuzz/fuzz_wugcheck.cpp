// Whole runs of wugcheck in-process on random datafiles: the run ends with
// status 0 or 1, every finding names a line of the file, a count it offers
// to put right with --fix-count is the number of WUGs, the WUGs it counts
// are the entries the reading rules give, wugview's total, and wugsum's
// total unless it says they differ, and --fix-count leaves a file whose
// count is right and whose other bytes are as they were.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "tests/reading_rules.h"
#include "tests/support.h"
#include "wugcheck/wugcheck.h"
#include "wugview/wugview.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        (void)std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

Outcome wugcheck(std::vector<std::string_view> args) {
    args.insert(args.begin(), "wugcheck");
    wug::test::StringSink out;
    wug::test::StringSink err;
    const int status = wug::run_wugcheck(args, out, err);
    return {status, out.data, err.data};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    check(start == text.size(), "output ends with a line end");
    return lines;
}

// The WUGs of the summary line, the last one.
std::uint64_t summary_wugs(const std::vector<std::string>& lines) {
    check(!lines.empty() && lines.back().rfind("wugs.dat: ", 0) == 0, "a summary line");
    const std::string& summary = lines.back();
    const std::size_t end = summary.find(" WUG");
    const std::size_t start = summary.rfind(", ", end);
    check(end != std::string::npos && start != std::string::npos, "the summary counts WUGs");
    return std::stoull(summary.substr(start + 2, end - start - 2));
}

// The WUGs the reading rules give: single-line, every chunk after the count
// line up to the last that is not blank; multi-line, one for each separator
// line but the closing one, and one more for text after the last. A file
// without a count is read with one in front, as wugcheck reads it.
std::uint64_t reference_wugs(const std::string& bytes, bool counted, bool multi_line) {
    const wug::test::Expected read = wug::test::reference(counted ? bytes : "0\n" + bytes, true, SIZE_MAX);
    std::uint64_t separators = 0;
    std::uint64_t text_in = 0;
    std::uint64_t chunk = 0;
    std::uint64_t last_text = 0;
    for (const wug::test::Read& r : read.reads) {
        if (!r.delivered) continue;
        const std::string text = r.chunk.substr(0, r.chunk.find('\0'));
        const bool blank = text.find_first_not_of(" \t\n\v\f\r") == std::string::npos;
        if (multi_line) {
            if (r.chunk[0] == ';' || r.chunk[0] == '*') {
                ++separators;
            } else if (separators != 0 && !blank) {
                text_in = separators;
            }
        } else if (chunk++ != 0 && !blank) {
            last_text = chunk - 1;
        }
    }
    if (!multi_line) return last_text;
    if (separators != 0 && text_in == separators) return separators;
    return separators == 0 ? 0 : separators - 1;
}

// The total of wugview --entries: "wugs.dat: WUG 1 of 3" or "wugs.dat: no WUGs".
std::uint64_t wugview_total(std::string_view type) {
    const std::vector<std::string_view> args = {"wugview", "--plain", "--entries", type, "wugs.dat"};
    wug::MemorySource in("");
    wug::test::StringSink out;
    wug::test::StringSink err;
    check(wug::run_wugview(args, in, out, err) == 0, "wugview shows the file");
    const std::string first = out.data.substr(0, out.data.find('\n'));
    if (first == "wugs.dat: no WUGs") return 0;
    const std::size_t of = first.find(" of ");
    check(first.rfind("wugs.dat: WUG 1 of ", 0) == 0 && of != std::string::npos, "wugview's heading");
    return std::stoull(first.substr(of + 4));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wug::fuzz::enter_scratch_dir("fuzz-wugcheck");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const bool multi_line = provider.ConsumeBool();
    const std::string bytes = provider.ConsumeRemainingBytesAsString();
    const std::string_view type = multi_line ? "2" : "1";
    wug::test::write_file("wugs.dat", bytes);
    // Beside a tall header, which leaves room for a few lines only or none,
    // short WUGs reach the rows' limit too.
    if (size % 3 == 0) {
        wug::test::write_file("wug1.dat", bytes);
        std::string header;
        for (std::size_t i = 0; i < 14 + size % 7; ++i) header += "h\r\n";
        wug::test::write_file("header1.wug", header);
        wug::test::write_file("footer1.wug", "");
        const Outcome tall = wugcheck({"--type", type, "wug1.dat"});
        check(tall.status == 0 || tall.status == 1, "status 0 or 1 beside a tall header");
        check(tall.err.empty(), "nothing on standard error beside a tall header");
        for (const char* name : {"wug1.dat", "header1.wug", "footer1.wug"}) {
            check(std::remove(name) == 0, "the files beside go");
        }
    }

    const Outcome run = wugcheck({"--type", type, "wugs.dat"});
    check(run.status == 0 || run.status == 1, "status 0 or 1");
    check(run.err.empty(), "nothing on standard error");
    const std::vector<std::string> lines = lines_of(run.out);
    const auto file_lines = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    static const std::regex offer_pattern(
        "; wugcheck --fix-count puts (?:the count line ([0-9]+) in front|([0-9]+) in its place)$");
    bool errors = false;
    bool wugsum_differs = false;
    std::string offered;  // the count --fix-count would put in, if offered
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        check(line.rfind("wugs.dat:", 0) == 0, "findings name the file");
        std::size_t digits = 9;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        check(digits > 9, "findings give a line");
        const std::uint64_t number = std::stoull(line.substr(9, digits - 9));
        check(number >= 1 && number <= file_lines, "the line is one of the file's");
        const std::string rest = line.substr(digits);
        check(rest.rfind(": error: ", 0) == 0 || rest.rfind(": warning: ", 0) == 0, "error or warning");
        errors = errors || rest.rfind(": error: ", 0) == 0;
        wugsum_differs = wugsum_differs || rest.find("wugsum counts") != std::string::npos;
        // The offer closes its line; the same words quoted from the file
        // earlier in a line are no offer.
        std::smatch offer;
        if (std::regex_search(rest, offer, offer_pattern)) {
            check(rest.rfind(": error: ", 0) == 0 && offered.empty(),
                  "--fix-count offered once, for an error");
            offered = offer[1].matched ? offer[1].str() : offer[2].str();
        }
    }
    check(run.status == (errors ? 1 : 0), "status 1 exactly when there is an error");
    const std::uint64_t wugs = summary_wugs(lines);
    check(offered.empty() || (offered == std::to_string(wugs) && wugs <= 32768),
          "--fix-count offers the WUGs");
    const std::string read = wug::test::text_mode(bytes);
    const std::size_t word = read.find_first_not_of(" \t\r\n\v\f");
    const bool counted =
        word != std::string::npos && (std::isdigit(static_cast<unsigned char>(read[word])) ||
                                      ((read[word] == '+' || read[word] == '-') && word + 1 < read.size() &&
                                       std::isdigit(static_cast<unsigned char>(read[word + 1]))));
    check(wugs == reference_wugs(bytes, counted, multi_line), "the WUGs the reading rules give");
    // wugview reads a file without a count as it is, the first word taken for one.
    if (counted) check(wugs == wugview_total(type), "the WUGs wugview shows");
    if (multi_line && !wugsum_differs && counted) {
        const std::uint64_t separators = wug::test::reference_separators(bytes);
        check(wugs == (separators == 0 ? 0 : separators - 1), "the WUGs wugsum counts");
    }

    const Outcome fixed = wugcheck({"--fix-count", "--type", type, "wugs.dat"});
    const std::string after = wug::test::read_file("wugs.dat");
    if (!fixed.err.empty()) {
        check(after == bytes, "a count not mended leaves the file as it was");
        return 0;
    }
    const Outcome again = wugcheck({"--type", type, "wugs.dat"});
    const std::vector<std::string> now = lines_of(again.out);
    for (const std::string& line : now) {
        std::size_t digits = 9;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
        if (line.rfind("wugs.dat:", 0) != 0 || line.compare(digits, 9, ": error: ") != 0) continue;
        const std::string text = line.substr(digits + 9);
        check(text.rfind("the count", 0) != 0 && text.rfind("there is no count", 0) != 0 &&
                  text.rfind("the file is empty", 0) != 0 && text.rfind("the file holds nothing", 0) != 0,
              "the mended count is right");
    }
    check(summary_wugs(now) == wugs, "mending changes no WUG");
    if (after != bytes) {
        // Only the count's digits changed, or a count line went in front.
        std::size_t head = 0;
        while (head < after.size() && head < bytes.size() && after[head] == bytes[head]) ++head;
        std::size_t tail = 0;
        while (tail < after.size() - head && tail < bytes.size() - head &&
               after[after.size() - 1 - tail] == bytes[bytes.size() - 1 - tail]) {
            ++tail;
        }
        const std::string inserted = after.substr(head, after.size() - head - tail);
        const std::string removed = bytes.substr(head, bytes.size() - head - tail);
        check(inserted.find_first_not_of("0123456789\r\n") == std::string::npos, "only digits went in");
        check(removed.find_first_not_of("0123456789+-") == std::string::npos, "only the number went out");
    }
    return 0;
}
