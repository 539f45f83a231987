/*
 * Gathers what follows a Ctrl-Z in a file and turns raw facts about lone CRs, zero bytes and line
 * ends into findings on the report. The tail is read once the chunks have run out, and end_of_file
 * later judges it together with the line end counts.
 */
#include "wugcheck/file_walk.h"

#include <algorithm>
#include <array>

#include "wugcheck/texts.h"

namespace wug::wugcheck {

Tail read_tail(TextReader& reader, std::uint64_t line, std::string* kept, std::size_t keep) {
    Tail tail;
    if (!reader.ctrl_z()) return tail;
    tail.ctrl_z = true;
    tail.line = line;
    std::uint64_t line_ends = 0;
    std::uint64_t since_line_end = 0;
    std::array<char, 16 * 1024> block{};
    for (;;) {
        const ReadResult got = reader.read_past_end(block);
        if (got.failed() || got.size == 0) break;
        // Only the copy stops at keep bytes; the scan still runs to the end, so the counts cover
        // the whole tail.
        if (kept != nullptr && kept->size() < keep)
            kept->append(block.data(), std::min(got.size, keep - kept->size()));
        for (const char c : std::string_view(block.data(), got.size)) {
            if (c == '\n') {
                ++line_ends;
                since_line_end = 0;
                continue;
            }
            ++since_line_end;
            if (c != ' ' && c != '\t' && c != '\v' && c != '\f' && c != '\r' && c != '\x1A') {
                tail.text_after = true;
                if (line_ends == 0) tail.rest_of_line = true;
            }
        }
    }
    // The first line end only finishes the Ctrl-Z line, and an unended last line counts too:
    // "ab\ncd\nef" gives 2 - 1 + 1 = 2. Without a line end the subtraction would wrap.
    if (line_ends > 0) tail.lines_after = line_ends - 1 + (since_line_end > 0 ? 1 : 0);
    return tail;
}

void FileWalk::lone_cr(std::uint64_t line) {
    // Several chunks of one line may each hold a lone CR; consecutive calls for that line give one
    // finding.
    if (line == last_lone_cr_) return;
    last_lone_cr_ = line;
    report_.add(line, Severity::warning, texts::lone_cr);
}

void FileWalk::zero_byte(std::string_view bytes, const Piece& piece) {
    const std::size_t zero = bytes.find('\0');
    if (zero == std::string_view::npos) return;
    std::string_view lost = bytes.substr(zero + 1);
    const bool line_end = !lost.empty() && lost.back() == '\n';
    // A line end behind the zero byte is reported as lost even when no text is.
    if (line_end) lost.remove_suffix(1);
    // A zero byte at the very end of a piece loses nothing.
    if (lost.empty() && !line_end) return;
    report_.add(piece.line, Severity::error, texts::zero_byte(piece.column + zero + 1, lost, line_end));
}

void FileWalk::end_of_file(const Tail& tail, const LineEndCounts& ends) {
    if (tail.ctrl_z && tail.text_after) report_.add(tail.line, Severity::error, texts::ctrl_z(tail));
    if (ends.lf != 0 && ends.crlf != 0) {
        // Points at the first line that departs from the file's opening kind of line end.
        const std::uint64_t line = ends.first == LineEnd::crlf ? ends.first_lf_line : ends.first_crlf_line;
        report_.add(line, Severity::warning, texts::mixed_line_ends(ends));
    }
}

}  // namespace wug::wugcheck
