#pragma once

// What the text-mode reading hides of a file, followed chunk by chunk from
// the facts the reader gives with each: the line and column each chunk
// begins at, how lines end, lone CRs, and what comes after a Ctrl-Z; and the
// findings these make in every file that is checked.

#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/text_reader.h"
#include "wugcheck/report.h"

namespace wug::wugcheck {

struct LineEndCounts {
    std::uint64_t lf = 0;
    std::uint64_t crlf = 0;
    std::uint64_t first_lf_line = 0;  // 0 for none
    std::uint64_t first_crlf_line = 0;
    LineEnd first = LineEnd::none;

    void add(LineEnd end, std::uint64_t line) noexcept {
        if (first == LineEnd::none) first = end;
        if (end == LineEnd::lf) {
            ++lf;
            if (first_lf_line == 0) first_lf_line = line;
        } else if (end == LineEnd::crlf) {
            ++crlf;
            if (first_crlf_line == 0) first_crlf_line = line;
        }
    }
};

// Where a chunk lies in the file.
struct Piece {
    std::uint64_t line;
    std::uint64_t column;  // raw bytes before it on its line
    LineEnd end;           // how its line ends, when the chunk ends the line
};

// The lines of one reading, chunk after chunk.
class LineTracker {
  public:
    // The first chunk to follow lies on `line`, which begins at offset
    // `line_start` of what the reader reads.
    explicit LineTracker(std::uint64_t line = 1, std::uint64_t line_start = 0) noexcept
        : line_(line), line_start_(line_start) {}

    Piece follow(const Chunk& chunk) noexcept {
        const Piece piece{line_, chunk.offset() - line_start_, chunk.line_end()};
        if (piece.end != LineEnd::none) {
            ends_.add(piece.end, line_);
            ++line_;
            line_start_ = chunk.offset() + chunk.raw_size();
        }
        return piece;
    }

    // The line the next byte is on.
    [[nodiscard]] std::uint64_t line() const noexcept { return line_; }
    [[nodiscard]] const LineEndCounts& ends() const noexcept { return ends_; }

  private:
    std::uint64_t line_;
    std::uint64_t line_start_;
    LineEndCounts ends_;
};

// What lies after the end of the text.
struct Tail {
    bool ctrl_z = false;            // the text ended at a Ctrl-Z, not at the end of the file
    std::uint64_t line = 0;         // the Ctrl-Z's line
    bool text_after = false;        // something but blank space and Ctrl-Z after it
    bool rest_of_line = false;      // that something begins on the Ctrl-Z's own line
    std::uint64_t lines_after = 0;  // lines that begin after the Ctrl-Z's line
};

// Once `reader` has read all its text, whose next byte lies on `line`:
// reads what a Ctrl-Z hid, if one ended it. A failed read shows in
// reader.failed(). With `kept`, the first `keep` bytes after the Ctrl-Z are
// put there too.
[[nodiscard]] Tail read_tail(TextReader& reader, std::uint64_t line, std::string* kept = nullptr,
                             std::size_t keep = 0);

// What every checked file is checked for, whatever it holds: the bytes
// with effects of their own and the text that is never read or shown.
class FileWalk {
  public:
    explicit FileWalk(Report& report) : report_(report) {}

    // A chunk with a CR not followed by LF, on this line (told once a line).
    void lone_cr(std::uint64_t line);

  protected:
    // A zero byte in a chunk that is shown: the rest of the chunk is lost.
    void zero_byte(std::string_view bytes, const Piece& piece);
    // Once the text is over: a Ctrl-Z with text after it, mixed line ends.
    void end_of_file(const Tail& tail, const LineEndCounts& ends);

    Report& report_;

  private:
    std::uint64_t last_lone_cr_ = ~std::uint64_t{0};
};

}  // namespace wug::wugcheck
