#pragma once

// wugview and wugcheck keep one screen: the rows wugcheck counts for a text
// vornwug would copy into a display file are the rows wugview --plain shows
// of that display file. Held by a test over the kept fuzz inputs and the
// examples, and by a fuzz target over random text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/rows.h"
#include "support.h"
#include "wugview/wugview.h"

namespace wug::test {

// The text as vornwug copies it: up to the first Ctrl-Z, CR LF as LF.
inline std::string as_copied(std::string_view raw) {
    raw = raw.substr(0, raw.find('\x1a'));
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        text += raw[i];
    }
    return text;
}

// Whether an ANSI erase (ESC [ digits J or K) is in the text.
inline bool erases(std::string_view text) {
    for (std::size_t at = text.find("\x1b["); at != std::string_view::npos; at = text.find("\x1b[", at + 1)) {
        std::size_t end = at + 2;
        while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
        if (end < text.size() && (text[end] == 'J' || text[end] == 'K')) return true;
    }
    return false;
}

// Whether the two are not to be held alike on the text: wugview puts lines
// of its own on the screen for it (a file shown in place or the message that
// it is missing), it erases what it wrote (as a pause's prompt, rubbed
// out, does where it stands; wugcheck counts the rows a text
// has used, erased or not, as the screen has scrolled by them), it leaves a
// code open at its end, which the display file's own colour reset would
// close, or holds a row that reads as the mark of a clear.
inline bool shows_more_than_the_text(std::string_view text) {
    if (text.empty() || text.back() == '\x01' || text.find('\0') != std::string_view::npos || erases(text))
        return true;
    for (const std::string_view mark :
         {std::string_view("\x01\""), std::string_view("@INCLUDE"), std::string_view("@TYPE"),
          std::string_view("@MENU"), std::string_view("@CONDMENU"), std::string_view("--------"),
          std::string_view("\x01j"), std::string_view("\x01J"), std::string_view("\x01>"),
          std::string_view("@CLR"), std::string_view("\x01p"), std::string_view("\x01P"),
          std::string_view("@!")}) {
        if (text.find(mark) != std::string_view::npos) return true;
    }
    return false;
}

struct RowsSeen {
    std::uint64_t wugcheck = 0;
    std::uint64_t wugview = 0;
    std::string shown;  // wugview's --plain output
};

// The rows of a text copied as vornwug copies it since the screen was last
// cleared, as each program sees them (wugview --plain marks each clear with
// a row of dashes); nothing for a text they are not to be held alike on.
inline std::optional<RowsSeen> rows_of(std::string_view raw) {
    const std::string text = as_copied(raw);
    if (shows_more_than_the_text(text)) return std::nullopt;
    RowsSeen seen;
    display::RowCount rows;
    rows.feed(text);
    seen.wugcheck = rows.state().used;
    // The display file as vornwug writes it: CR LF for each LF.
    std::string written;
    for (const char c : text) {
        if (c == '\n') written += '\r';
        written += c;
    }
    FailingSource in(written, SIZE_MAX);
    StringSink out;
    StringSink err;
    const std::vector<std::string_view> args{"wugview", "--plain"};
    if (run_wugview(args, in, out, err) != 0) return std::nullopt;
    const std::string mark = std::string(80, '-') + '\n';
    const std::size_t cleared = out.data.rfind(mark);
    const std::size_t from = cleared == std::string::npos ? 0 : cleared + mark.size();
    for (const char c : std::string_view(out.data).substr(from)) seen.wugview += c == '\n' ? 1 : 0;
    seen.shown = out.data;
    return seen;
}

}  // namespace wug::test
