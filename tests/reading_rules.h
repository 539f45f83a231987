#pragma once

// The reading rules stated plainly, for clarity rather than speed, so the
// fast reader can be checked against them on any input.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/decimal.h"

namespace wug::test {

// One read: the reader must deliver exactly this for every input and every
// block size.
struct Read {
    bool delivered;
    std::string chunk;  // what the line buffer holds afterwards
    bool at_end;
    bool operator==(const Read&) const = default;
};

inline std::string text_mode(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size() && raw[i] != '\x1A'; ++i) {
        if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        text += raw[i];
    }
    return text;
}

inline bool is_space(char c) { return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos; }

struct Expected {
    std::int16_t count = 0;
    bool at_end_after_count = false;
    std::vector<Read> reads;
};

inline Expected reference(std::string_view raw, bool with_count, std::size_t max_reads) {
    const std::string text = text_mode(raw);
    Expected expected;
    std::size_t pos = 0;
    bool at_end = false;
    if (with_count) {
        while (pos < text.size() && is_space(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !is_space(text[pos])) ++pos;
        expected.count = to_int16(std::string_view(text).substr(start, pos - start));
        at_end = pos == text.size();
        expected.at_end_after_count = at_end;
    }
    std::string buffer;
    while (!at_end && expected.reads.size() < max_reads) {
        std::size_t taken = 0;
        std::string chunk;
        while (taken < 80 && pos < text.size()) {
            chunk += text[pos++];
            ++taken;
            if (chunk.back() == '\n') break;
        }
        if (taken < 80 && (chunk.empty() || chunk.back() != '\n')) at_end = true;
        if (!chunk.empty()) buffer = chunk;
        expected.reads.push_back({!chunk.empty(), buffer, at_end});
    }
    return expected;
}

// What the display file's entry section must hold: the scan run over the
// plain chunk sequence, never presenting the read that finds the end.
inline std::string reference_entry(std::string_view raw, int type, std::int64_t entry) {
    const Expected e = reference(raw, true, SIZE_MAX);
    std::string out;
    std::int64_t counter = 0;
    for (const Read& read : e.reads) {
        if (!read.delivered) continue;
        const std::string text = read.chunk.substr(0, read.chunk.find('\0'));
        const bool separator = !read.chunk.empty() && (read.chunk[0] == ';' || read.chunk[0] == '*');
        if (type == 2) {
            if (counter == entry && !separator) out += text;
            if (separator) ++counter;
        } else {
            if (counter == entry) out += text;
            ++counter;
        }
        if (counter > entry) break;
    }
    return out;
}

// The copy rule: each chunk's text up to its first zero byte.
inline std::string reference_copy(std::string_view raw) {
    std::string out;
    for (const Read& read : reference(raw, false, SIZE_MAX).reads)
        if (read.delivered) out += read.chunk.substr(0, read.chunk.find('\0'));
    return out;
}

// Separator chunks delivered.
inline std::uint64_t reference_separators(std::string_view raw) {
    std::uint64_t count = 0;
    for (const Read& read : reference(raw, false, SIZE_MAX).reads)
        if (read.delivered && (read.chunk[0] == ';' || read.chunk[0] == '*')) ++count;
    return count;
}

// Text mode on the way out.
inline std::string crlf(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace wug::test
