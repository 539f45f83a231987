// Whole runs of wugmake in-process on random input, with options taken from
// its first two bytes: status 0 or 1, nothing written on 1, and on 0 a
// datafile whose every line is one chunk, within the width, never a
// separator unless it is one, with a count that matches what is read back
// and, for the multi-line layout, wugsum's total, on which wugcheck finds no
// error; a multi-line datafile, given to wugmake again, comes back as itself.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/line_width.h"
#include "display/parser.h"
#include "scratch_dir.h"
#include "tests/reading_rules.h"
#include "tests/support.h"
#include "wugcheck/wugcheck.h"
#include "wugmake/wugmake.h"
#include "wugsum/wugsum.h"

namespace {

[[noreturn]] void finding(const char* what, const std::string& out, const std::string& err) {
    (void)std::fprintf(stderr, "wugmake: %s\nout: %s\nerr: %s\n", what, out.c_str(), err.c_str());
    std::abort();
}

// A space that ends a line and is not the byte of a Ctrl-A code.
bool ends_in_space(const std::string& line) {
    bool in_code = false;
    bool space = false;
    for (const char c : line) {
        space = c == ' ' && !in_code;
        in_code = !in_code && c == '\001';
    }
    return space;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wug::fuzz::enter_scratch_dir("fuzz-wugmake");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned flags = data[0];
    const std::size_t width = 2 + data[1] % 78;
    const std::string width_text = std::to_string(width);
    const bool single = (flags & 1u) != 0;
    std::vector<std::string_view> args = {"wugmake", "--width", width_text};
    if (single) args.insert(args.end(), {"--type", "1"});
    if ((flags & 2u) != 0) args.insert(args.end(), {"--encoding", "cp437"});
    static constexpr const char* formats[] = {nullptr, "percent", "lines", "paragraphs"};
    if (const char* format = formats[(flags >> 2) & 3u]) args.insert(args.end(), {"--from", format});

    wug::MemorySource in(std::string_view(reinterpret_cast<const char*>(data) + 2, size - 2),
                         1 + (flags >> 4));
    wug::test::StringSink out;
    wug::test::StringSink err;
    const int status = wug::run_wugmake(args, in, out, err);
    if (status == 1) {
        if (!out.data.empty()) finding("status 1 with a datafile written", out.data, err.data);
        return 0;
    }
    if (status != 0) finding("status neither 0 nor 1", out.data, err.data);

    // Every line of the datafile is one chunk as the reading rules give them.
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < out.data.size();) {
        const std::size_t end = out.data.find("\r\n", start);
        if (end == std::string::npos) finding("a line without CR LF", out.data, err.data);
        lines.push_back(out.data.substr(start, end - start));
        start = end + 2;
    }
    const wug::test::Expected read = wug::test::reference(out.data, true, SIZE_MAX);
    if (lines.empty() || (read.count <= 0 && read.count != -32768)) finding("no count", out.data, err.data);
    const std::size_t count = read.count == -32768 ? 32768 : static_cast<std::size_t>(read.count);
    if (read.reads.size() != lines.size() + 1 || read.reads[0].chunk != "\n")
        finding("lines and chunks differ in number", out.data, err.data);
    std::size_t separators = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (read.reads[i].chunk != line + "\n") finding("a line that is not one chunk", out.data, err.data);
        // Measured with its line end, as the BBS shows it: a Ctrl-A that ends
        // the line takes the CR with it and shows nothing.
        if (line.size() > 79 || wug::display::visible_width(line + "\r\n") > width)
            finding("a line too long", out.data, err.data);
        if (!line.empty() && (line.front() == ';' || line.front() == '*')) {
            if (single || line != ";") finding("a text line read as a separator", out.data, err.data);
            ++separators;
        }
        if (line.find_first_of(std::string("\r\x1a\0", 3)) != std::string::npos)
            finding("a CR, Ctrl-Z or zero byte in a line", out.data, err.data);
        if (ends_in_space(line)) finding("a trailing space", out.data, err.data);
    }
    const std::size_t entries = single ? lines.size() - 1 : separators - 1;
    if (entries != count) finding("the count is not the number of entries", out.data, err.data);

    // Taken as a datafile, the multi-line result is made into itself again;
    // but for a line whose leading blanks hold a VT or FF, as the breaking
    // of a line at the width can leave: read again, such a line's spaces
    // come before its VT and FF, and one of them and blanks alone is a
    // blank line to a datafile's reader.
    const bool leading_vt_or_ff = std::any_of(lines.begin() + 1, lines.end(), [](const std::string& line) {
        return line.substr(0, line.find_first_not_of(" \v\f")).find_first_of("\v\f") != std::string::npos;
    });
    // A datafile is CP437, but one whose bytes read as UTF-8 throughout is
    // taken for UTF-8 and converted: given again, it is said to be CP437.
    if (!single && !leading_vt_or_ff) {
        wug::MemorySource again(out.data, 1 + (flags >> 4));
        wug::test::StringSink again_out;
        wug::test::StringSink again_err;
        std::vector<std::string_view> as_cp437 = args;
        if ((flags & 2u) == 0) as_cp437.insert(as_cp437.end(), {"--encoding", "cp437"});
        if (wug::run_wugmake(as_cp437, again, again_out, again_err) != 0 || again_out.data != out.data) {
            finding("the datafile made again from itself differs", out.data, again_out.data + again_err.data);
        }
    }

    wug::test::write_file("wugs.dat", out.data);
    // The header and footer vornwug would read with it (wugfile "s").
    wug::test::write_file("headers.wug", "");
    wug::test::write_file("footers.wug", "");
    {
        const std::vector<std::string_view> wugcheck = {"wugcheck", "--type", single ? "1" : "2", "wugs.dat"};
        wug::test::StringSink report;
        wug::test::StringSink trouble;
        if (wug::run_wugcheck(wugcheck, report, trouble) != 0 || !trouble.data.empty()) {
            if (!trouble.data.empty()) finding("wugcheck fails", out.data, trouble.data);
            // @-codes are the sysop's text, copied as typed (a quote may greet
            // the caller by name); those that hide the rest, or show a file
            // from outside the BBS's folders, are wugcheck's to tell. Any
            // other error is wugmake's.
            std::size_t start = 0;
            for (std::size_t end; (end = report.data.find('\n', start)) != std::string::npos;
                 start = end + 1) {
                const std::string_view line(report.data.data() + start, end - start);
                if (line.find(": error: ") != std::string_view::npos &&
                    line.find(": error: @EOF@") == std::string_view::npos &&
                    line.find(": error: @SYSONLY@") == std::string_view::npos &&
                    line.find(" names a file by an absolute name") == std::string_view::npos &&
                    line.find(" names a file with \"..\" in its name") == std::string_view::npos) {
                    finding("wugcheck finds an error", out.data, report.data + trouble.data);
                }
            }
        }
    }
    // The program that counts a multi-line file agrees with the count line.
    if (!single) {
        const std::vector<std::string_view> wugsum = {"wugsum", "wugs.dat"};
        wug::test::StringSink console;
        const std::string total =
            "\r\n\r\n\r\nThere is a total of " + std::to_string(count) + " WUGs in wugs.dat\r\n\r\n\r\n";
        if (wug::run_wugsum(wugsum, console) != 0 || console.data != total) {
            finding("wugsum's total is not the count", out.data, console.data);
        }
    }
    return 0;
}
