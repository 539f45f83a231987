/*
 * Holds a file's findings until the next file, summary or flush, then sorts them by line and
 * spells them into one buffer. The buffer goes to the sink once it reaches 64 KiB, and what is
 * left goes out only through a last flush. A failed write is remembered, and flush tells the
 * caller of it.
 */
#include "wugcheck/report.h"

#include <algorithm>
#include <span>
#include <utility>

#include "cli/console.h"
#include "display/cp437.h"

namespace wug::wugcheck {

namespace {

constexpr std::size_t drain_size = std::size_t{64} * 1024;

void spell_byte(std::string& out, unsigned char byte) {
    if (byte < 0x20) {
        out += '^';
        // Moves the control byte into the column of capitals: 0x0D + 0x40 is 0x4D, so a CR shows
        // as ^M.
        out += static_cast<char>(byte + 0x40);
    } else if (byte == 0x7F) {
        out += "^?";
    } else if (byte >= 0x80) {
        out += display::cp437_utf8(byte);
    } else {
        out += static_cast<char>(byte);
    }
}

}  // namespace

void Report::file(std::string_view name) {
    // Held findings carry no file name, so they must go out before name_ changes, or they would be
    // put under the new file.
    put_findings();
    name_ = shown_name(name);
    errors_ = 0;
    warnings_ = 0;
}

void Report::add(std::uint64_t line, Severity severity, std::string_view text) {
    // Indexed by the value of Severity, so the order must match the enum's.
    static constexpr std::string_view words[] = {"error", "warning", "note"};
    if (severity == Severity::error) ++errors_;
    if (severity == Severity::warning) ++warnings_;
    std::string finding(words[static_cast<std::size_t>(severity)]);
    finding += ": ";
    finding += text;
    findings_.push_back({line, std::move(finding)});
}

void Report::put_findings() {
    std::stable_sort(findings_.begin(), findings_.end(),
                     [](const Finding& a, const Finding& b) { return a.line < b.line; });
    for (const Finding& finding : findings_) {
        buffer_ += name_;
        buffer_ += ':';
        buffer_ += std::to_string(finding.line);
        buffer_ += ": ";
        buffer_ += finding.text;
        buffer_ += '\n';
        drain_if_large();
    }
    findings_.clear();
}

void Report::summary(std::string_view text) {
    put_findings();
    buffer_ += text;
    buffer_ += '\n';
    drain_if_large();
}

void Report::drain_if_large() {
    if (buffer_.size() >= drain_size) write_buffer();
}

void Report::write_buffer() {
    if (!failed_ && !buffer_.empty()) {
        failed_ = !out_.write(std::span<const char>(buffer_.data(), buffer_.size()));
    }
    // Emptied even after a failure, so that a long run does not pile up text that can no longer be
    // written.
    buffer_.clear();
}

bool Report::flush() {
    put_findings();
    write_buffer();
    if (!failed_) failed_ = !out_.flush();
    return !failed_;
}

std::string quoted(std::string_view bytes, std::size_t limit) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i)
        spell_byte(out, static_cast<unsigned char>(bytes[i]));
    // The limit counts bytes of the input, not characters spelled: 40 bytes at a limit of 40 get
    // no dots, 41 do.
    out += bytes.size() > limit ? "...\"" : "\"";
    return out;
}

std::string wugs(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " WUG" : " WUGs"); }

std::string wug_range(std::uint64_t first, std::uint64_t last) {
    if (first == last) return "WUG " + std::to_string(first);
    if (first + 1 == last) return "WUGs " + std::to_string(first) + " and " + std::to_string(last);
    return "WUGs " + std::to_string(first) + " to " + std::to_string(last);
}

}  // namespace wug::wugcheck
