// Whole runs of wugview in-process on random text, one file from standard
// input and sometimes a second from a file, in every form (--ans too): status 0, nothing
// on standard error but, with --entries, the note that a file looks like a
// display file, and output that holds nothing a terminal or browser would
// take as an order beyond colours and cursor moves (saving and restoring the
// cursor, and the backspaces that rub out a pause's prompt, among them).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_dir.h"
#include "tests/support.h"
#include "wugview/texts.h"
#include "wugview/wugview.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& output, std::size_t at) {
    (void)std::fprintf(stderr, "wugview: %s at byte %zu of the output\n", what, at);
    (void)std::fwrite(output.data(), 1, output.size(), stderr);
    std::abort();
}

// Well-formed UTF-8 of a printable character, or one of LF, CR, TAB. Returns
// its length; 0 for anything else, overlong forms and surrogates included.
std::size_t text_character(std::string_view s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead == '\n' || lead == '\r' || lead == '\t' || (lead >= 0x20 && lead < 0x7F)) return 1;
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                                                             : 0;
    if (length == 0 || i + length > s.size()) return 0;
    char32_t c = lead & (length == 2 ? 0x1FU : length == 3 ? 0x0FU : 0x07U);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(s[i + k]);
        if ((next & 0xC0U) != 0x80U) return 0;
        c = (c << 6) | (next & 0x3FU);
    }
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    // No C1 control, which a terminal would obey.
    return c >= 0xA0 ? length : 0;
}

void check_terminal(const std::string& out, bool escapes_allowed) {
    std::size_t i = 0;
    while (i < out.size()) {
        if (out[i] == '\x1b') {
            if (!escapes_allowed) fail("an escape sequence in plain text", out, i);
            std::size_t end = i + 1;
            // Saving and restoring the cursor (@PUSHXY@ and @POPXY@).
            if (end < out.size() && (out[end] == '7' || out[end] == '8')) {
                i = end + 1;
                continue;
            }
            if (end >= out.size() || out[end] != '[') fail("ESC not followed by [ or 7 or 8", out, i);
            ++end;
            std::size_t number = 0;  // the parameter being read
            std::size_t largest = 0;
            while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) {
                number = out[end] == ';' ? 0
                                         : std::min<std::size_t>(
                                               number * 10 + static_cast<std::size_t>(out[end] - '0'), 99999);
                largest = std::max(largest, number);
                ++end;
            }
            if (end >= out.size() || std::string_view("mHfABCDJK").find(out[end]) == std::string_view::npos) {
                fail("an escape sequence of another kind", out, i);
            }
            // No count or place beyond the screen, and no erase of the scrollback.
            if (out[end] != 'm' && largest > 80) fail("a number beyond the screen", out, i);
            if ((out[end] == 'J' || out[end] == 'K') && largest > 2)
                fail("an erase of the scrollback", out, i);
            i = end + 1;
            continue;
        }
        // A backspace is a step left, with which a pause's prompt is rubbed out.
        if (out[i] == '\b' && escapes_allowed) {
            ++i;
            continue;
        }
        const std::size_t length = text_character(out, i);
        if (length == 0) fail("a control byte or broken UTF-8", out, i);
        i += length;
    }
}

// ANSI art: CP437 bytes and SGR colours, rows ended by CR LF; none of the
// bytes an art viewer or BBS takes for the end of the file, a code or a
// move of the cursor.
void check_ans(const std::string& out) {
    std::size_t i = 0;
    while (i < out.size()) {
        const auto byte = static_cast<unsigned char>(out[i]);
        if (byte == 0x1B) {
            std::size_t end = i + 1;
            if (out.compare(end, 2, "[0") != 0) fail("an escape sequence that is no SGR from 0", out, i);
            end += 2;
            while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
            if (end >= out.size() || out[end] != 'm') fail("an escape sequence that is no SGR", out, i);
            i = end + 1;
            continue;
        }
        if (byte == '\r') {
            if (i + 1 >= out.size() || out[i + 1] != '\n') fail("a CR without LF", out, i);
            i += 2;
            continue;
        }
        if (byte == 0x00 || byte == 0x01 || byte == 0x1A || (byte >= 0x07 && byte <= 0x0A) || byte == 0x0C) {
            fail("a byte that is no glyph in an art file", out, i);
        }
        ++i;
    }
}

// One page: our head, then for each file a <pre> holding text and spans of
// our classes, every one closed, none nested.
void check_html(const std::string& out, std::size_t files) {
    const std::size_t body = out.find("<body>\n");
    const std::size_t end = out.rfind("</body>\n</html>\n");
    if (body == std::string::npos || end == std::string::npos || end + 16 != out.size()) {
        fail("not one whole page", out, 0);
    }
    std::size_t pres = 0;
    bool in_pre = false;
    bool in_span = false;
    std::size_t i = body + 7;
    while (i < end) {
        if (!in_pre) {
            // Between the files' blocks only their tags and line ends.
            if (out.compare(i, 6, "<pre>\n") == 0) {
                in_pre = true;
                ++pres;
                i += 6;
            } else if (out[i] == '\n') {
                ++i;
            } else {
                fail("text outside a <pre>", out, i);
            }
            continue;
        }
        if (out[i] == '<') {
            const std::size_t close = out.find('>', i);
            if (close == std::string::npos || close >= end) fail("a tag left open", out, i);
            const std::string_view tag(out.data() + i, close - i + 1);
            if (tag == "</pre>") {
                if (in_span) fail("a <pre> closed inside a <span>", out, i);
                in_pre = false;
            } else if (tag == "</span>") {
                if (!in_span) fail("a </span> that closes nothing", out, i);
                in_span = false;
            } else if (tag.rfind("<span class=\"", 0) == 0 && tag.size() > 15 &&
                       tag.substr(tag.size() - 2) == "\">" &&
                       tag.substr(13, tag.size() - 15)
                               .find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789 ") ==
                           std::string_view::npos) {
                if (in_span) fail("a <span> inside a <span>", out, i);
                in_span = true;
            } else {
                fail("markup that is not ours", out, i);
            }
            i = close + 1;
            continue;
        }
        if (out[i] == '>' || out[i] == '"' || out[i] == '\'') fail("an unescaped character", out, i);
        if (out[i] == '&') {
            const std::size_t semicolon = out.find(';', i);
            if (semicolon == std::string::npos) fail("an ampersand on its own", out, i);
            const std::string_view entity(out.data() + i, semicolon - i + 1);
            if (entity != "&lt;" && entity != "&gt;" && entity != "&amp;" && entity != "&quot;" &&
                entity != "&#39;") {
                fail("an entity that is not ours", out, i);
            }
            i = semicolon + 1;
            continue;
        }
        const std::size_t length = text_character(out, i);
        if (length == 0 || out[i] == '\r' || out[i] == '\t') fail("a control byte or broken UTF-8", out, i);
        i += length;
    }
    if (in_pre) fail("a <pre> left open", out, end);
    if (pres != files) fail("not one <pre> for each file", out, end);
}

// Standard error holds at most one note for each file, that it looks like a
// display file, and only with --entries.
bool only_notes(const std::string& err, bool entries) {
    std::string rest;
    // A file the text names in place that is no regular file (a folder, as
    // an empty name gives) is told of, once a file.
    const std::string not_regular = ": " + std::string(wug::wugview::texts::not_regular) + "\n";
    for (std::size_t start = 0, end; (end = err.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = err.substr(start, end + 1 - start);
        if (!(line.starts_with("wugview: ") && line.ends_with(not_regular))) rest += line;
    }
    for (const std::string_view name : {"standard input", "second"}) {
        const std::string note = "wugview: " + std::string(name) + ": " +
                                 std::string(wug::wugview::texts::looks_like_display_file) + "\n";
        if (entries && rest.rfind(note, 0) == 0) rest.erase(0, note.size());
    }
    return rest.empty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wug::fuzz::enter_scratch_dir("fuzz-wugview");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned choice = data[0];
    const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::vector<std::string_view> args = {"wugview"};
    const unsigned mode = choice % 3;
    if (mode == 1) args.emplace_back("--plain");
    if (mode == 2) args.emplace_back("--html");
    if ((choice / 3) % 2 != 0) args.emplace_back("--no-clear");
    const bool ans = mode == 0 && (choice / 36) % 2 != 0;
    if (ans) args.emplace_back("--ans");
    const unsigned entries = (choice / 6) % 3;
    if (entries == 1) args.insert(args.end(), {"--entries", "1"});
    if (entries == 2) args.insert(args.end(), {"--entries", "2"});
    // Sometimes the text is two files, standard input first, so what one
    // leaves unfinished meets the start of the next.
    const bool two_files = (choice / 18) % 2 != 0;
    const std::size_t split = two_files ? std::min<std::size_t>(data[1], input.size()) : input.size();
    if (two_files) {
        wug::test::write_file("second", std::string_view(input).substr(split));
        args.insert(args.end(), {"-", "second"});
    }
    wug::MemorySource in(std::string_view(input).substr(0, split));
    wug::test::StringSink out;
    wug::test::StringSink err;
    const int status = wug::run_wugview(args, in, out, err);
    if (status != 0 || !only_notes(err.data, entries != 0)) fail("a failed run", err.data, 0);
    if (mode == 2) {
        check_html(out.data, two_files ? 2 : 1);
    } else if (ans) {
        check_ans(out.data);
    } else {
        check_terminal(out.data, mode == 0);
    }
    return 0;
}
