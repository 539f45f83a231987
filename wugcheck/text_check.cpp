#include "wugcheck/text_check.h"

#include <cerrno>

#include "datafile/text_reader.h"
#include "io/stdio_file.h"
#include "wugcheck/file_walk.h"
#include "wugcheck/texts.h"

namespace wug::wugcheck {

namespace {

// The lines of a header or footer, as vornwug copies them.
class DisplayTextWalk final : public FileWalk {
  public:
    DisplayTextWalk(Report& report, Place place) : FileWalk(report), shown_(report, place) {}

    void chunk(const Chunk& chunk, const Piece& piece) {
        const std::string_view bytes = chunk.bytes();
        zero_byte(bytes, piece);
        if (!shown_.line_open()) {
            shown_.begin_line(piece.line, piece.column);
            line_ = piece.line;
        }
        shown_.feed(chunk.text());
        if (bytes.back() == '\n') {
            ++lines_;
            end_line();
        }
    }

    void finish(const Tail& tail, const LineEndCounts& ends) {
        if (shown_.line_open()) {
            ++lines_;
            end_line();
        }
        end_of_file(tail, ends);
    }

    [[nodiscard]] std::uint64_t lines() const noexcept { return lines_; }

  private:
    void end_line() {
        const std::uint64_t width = shown_.end_line();
        if (width >= screen_columns) report_.add(line_, Severity::warning, texts::wide_line(width));
    }

    ShownText shown_;
    std::uint64_t line_ = 0;
    std::uint64_t lines_ = 0;
};

}  // namespace

TextResult check_display_text(const std::string& path, Place place, Report& report) {
    TextResult result;
    errno = 0;
    StdioFile file = StdioFile::open_read(path);
    if (!file.is_open()) {
        result.opened = false;
        result.error = errno == 0 ? ENOENT : errno;
        return result;
    }
    DisplayTextWalk walk(report, place);
    TextReader reader(file);
    LineTracker lines;
    Chunk chunk;
    while (reader.read_chunk(chunk)) {
        const Piece piece = lines.follow(chunk);
        if (chunk.has_lone_cr()) walk.lone_cr(piece.line);
        walk.chunk(chunk, piece);
    }
    const Tail tail = read_tail(reader, lines.line());
    if (reader.failed()) {
        result.error = reader.error();
        return result;
    }
    walk.finish(tail, lines.ends());
    result.lines = walk.lines();
    return result;
}

}  // namespace wug::wugcheck
