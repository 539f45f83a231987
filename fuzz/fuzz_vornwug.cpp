// Whole runs of vornwug in-process on random files and arguments: the run
// ends, its status is 0, 1, or 2 for a type that names no layout, a failed
// run leaves the display file exactly as it was and says why in one line on
// standard error without control bytes, and a finished one holds exactly
// the display the rules give and says nothing there.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "display/frame.h"
#include "scratch_dir.h"
#include "tests/reading_rules.h"
#include "tests/support.h"
#include "vornwug/selection.h"
#include "vornwug/texts.h"
#include "vornwug/vornwug.h"

namespace fs = std::filesystem;

namespace {

// Aborting, rather than returning an error, is what makes the fuzzer keep the input as a crash.
void check(bool ok, const char* what) {
    if (!ok) {
        (void)std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// Gives nothing both for a missing path and for a directory, so comparing contents alone can't
// tell these two apart; the lists of names cover that.
std::optional<std::string> contents(const fs::path& path) {
    if (!fs::is_regular_file(path)) return std::nullopt;
    return wug::test::read_file(path);
}

// An input file: present, missing, or a directory (which cannot be read).
void place(int kind, const std::string& name, const std::string& bytes) {
    // Kinds run from 0 to 15, so 2 to 15 all write the file and most inputs can be read.
    if (kind == 0) return;
    if (kind == 1) {
        fs::create_directory(name);
        return;
    }
    wug::test::write_file(name, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Each run empties the current directory, so this must come before the first one.
    wug::fuzz::enter_scratch_dir("fuzz-vornwug");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    FuzzedDataProvider fuzz(data, size);

    // "2x" reads as 2 and "65537" wraps to 1, so both name a layout; "x" reads as 0 and names
    // none.
    const char* types[] = {"1", "2", "2", "1", "0", "3", "-1", "2x", "x", "65537"};
    const std::string type = types[fuzz.ConsumeIntegralInRange<std::size_t>(0, std::size(types) - 1)];
    const std::int64_t clock = fuzz.ConsumeIntegral<std::int64_t>();
    const std::string number =
        fuzz.ConsumeBool() ? "1" : std::to_string(fuzz.ConsumeIntegralInRange<int>(0, 999));
    const int output_kind =
        fuzz.ConsumeIntegralInRange<int>(0, 3);  // none, old file, the header, a directory
    // In order: datafile, header, footer.
    int kinds[3];
    for (int& kind : kinds) kind = fuzz.ConsumeIntegralInRange<int>(0, 15);
    const std::string old_display = fuzz.ConsumeRandomLengthString(200);
    const std::string header = fuzz.ConsumeRandomLengthString(400);
    const std::string footer = fuzz.ConsumeRandomLengthString(400);
    // Drawn last, since it takes all the bytes that remain.
    const std::string datafile = fuzz.ConsumeRemainingBytesAsString();

    const std::string data_name = "wug" + number + ".dat";
    const std::string header_name = "header" + number + ".wug";
    const std::string footer_name = "footer" + number + ".wug";
    place(kinds[0], data_name, datafile);
    place(kinds[1], header_name, header);
    place(kinds[2], footer_name, footer);
    std::string output = "out.msg";
    if (output_kind == 1) wug::test::write_file(output, old_display);
    // The output is then also an input, and whether it exists depends on the header's kind.
    if (output_kind == 2) output = header_name;
    if (output_kind == 3) fs::create_directory(output);

    // Taken after the files are placed and before the run, so any later difference is the run's
    // doing.
    const std::optional<std::string> before = contents(output);
    std::vector<std::string> names_before;
    for (const auto& entry : fs::directory_iterator("."))
        names_before.push_back(entry.path().filename().string());

    const std::vector<std::string_view> args = {"vornwug", output, type, number};
    wug::test::StringSink console;
    wug::test::StringSink errors;
    const int status = wug::run_vornwug(args, clock, console, errors);
    const int layout = wug::to_int16(type);
    check(status == 0 || status == 1 || status == 2, "exit status");
    check((status == 2) == (layout != 1 && layout != 2), "a usage error for a type that names no layout");
    check(status != 2 || console.data == wug::test::crlf(wug::vornwug::texts::usage), "the usage screen");
    const std::string& line = errors.data;
    // The prefix is tested first, so an empty line never reaches end() - 1. The range leaves out
    // the closing line feed, so a second one inside counts as a control byte and fails; bytes from
    // 0x80 up pass.
    const bool one_line = line.starts_with("vornwug: ") && line.ends_with('\n') &&
                          std::all_of(line.begin(), line.end() - 1, [](char c) {
                              return static_cast<unsigned char>(c) >= 0x20 && c != 0x7F;
                          });
    check(status != 0 ? one_line : line.empty(),
          "one line on standard error for a failure or a usage error, none otherwise");

    std::vector<std::string> names_after;
    for (const auto& entry : fs::directory_iterator("."))
        names_after.push_back(entry.path().filename().string());
    // Only a finished run may add a name. Had the output been a directory, its name would now be
    // listed twice and the comparison would fail.
    if (!before && status == 0 && console.data.empty()) names_before.push_back(output);
    // Directory iteration has no fixed order.
    std::sort(names_before.begin(), names_before.end());
    std::sort(names_after.begin(), names_after.end());
    check(names_before == names_after, "no file left behind or lost");

    const std::optional<std::string> after = contents(output);
    // Status 0 with text on the console counts as a failure too: the display file must be
    // unchanged.
    if (status != 0 || !console.data.empty()) {
        check(after == before, "display file untouched");
        check(!console.data.empty(), "a failure says why");
        return 0;
    }
    const wug::test::Expected parsed = wug::test::reference(datafile, true, 0);
    // A fresh generator on the same clock must repeat the run's draw, so the entry is taken from
    // its first number.
    wug::vornwug::Generator generator(clock);
    const std::int32_t entry = wug::vornwug::entry_number(generator.draw(), parsed.count);
    using wug::test::crlf;
    // Built from the drawn bytes even where place() wrote no such file, so a run that ignores a
    // missing header "A" and finishes lacks the A and fails.
    const std::string want = crlf(wug::display::frame::banner) + crlf(wug::test::reference_copy(header)) +
                             crlf(wug::display::frame::entry_colour) +
                             crlf(wug::test::reference_entry(datafile, layout, entry)) +
                             crlf(wug::display::frame::colour_reset) +
                             crlf(wug::test::reference_copy(footer)) + crlf(wug::display::frame::credit);
    check(after.has_value() && *after == want, "display file as the rules give");
    return 0;
}
