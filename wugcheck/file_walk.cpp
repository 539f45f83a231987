#include "wugcheck/file_walk.h"

#include "wugcheck/texts.h"

namespace wug::check {

void FileWalk::lone_cr(std::uint64_t line) {
    if (line == last_lone_cr_) return;
    last_lone_cr_ = line;
    report_.add(line, Severity::warning, texts::lone_cr);
}

void FileWalk::zero_byte(std::string_view bytes, const RawTrail::Piece& piece) {
    const std::size_t zero = bytes.find('\0');
    if (zero == std::string_view::npos) return;
    std::string_view lost = bytes.substr(zero + 1);
    const bool line_end = !lost.empty() && lost.back() == '\n';
    if (line_end) lost.remove_suffix(1);
    // A zero byte at the very end of a piece loses nothing.
    if (lost.empty() && !line_end) return;
    report_.add(piece.line, Severity::error, texts::zero_byte(piece.column + zero + 1, lost, line_end));
}

void FileWalk::end_of_file(const Tail& tail, const LineEndCounts& ends) {
    if (tail.ctrl_z && tail.text_after) report_.add(tail.line, Severity::error, texts::ctrl_z(tail));
    if (ends.lf != 0 && ends.crlf != 0) {
        const std::uint64_t line = ends.first == LineEnd::crlf ? ends.first_lf_line : ends.first_crlf_line;
        report_.add(line, Severity::warning, texts::mixed_line_ends(ends));
    }
}

}  // namespace wug::check
