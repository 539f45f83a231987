#include "wugcheck/text_check.h"

#include <cerrno>

#include "datafile/text_reader.h"
#include "io/stdio_file.h"
#include "wugcheck/file_walk.h"
#include "wugcheck/raw_trail.h"
#include "wugcheck/texts.h"

namespace wug::check {

namespace {

class TextWalk final : public FileWalk {
  public:
    TextWalk(Report& report, Place place) : FileWalk(report), shown_(report, place) {}

    void chunk(const Chunk& chunk, const RawTrail::Piece& piece) {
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
    TextWalk walk(report, place);
    RawTrail trail(file, "", false, walk);
    TextReader reader(trail);
    Chunk chunk;
    while (reader.read_chunk(chunk)) walk.chunk(chunk, trail.follow(chunk));
    Tail tail;
    if (!reader.failed()) tail = trail.finish();
    if (reader.failed() || trail.failed()) {
        result.error = trail.error() == 0 ? EIO : trail.error();
        return result;
    }
    walk.finish(tail, trail.line_ends());
    result.lines = walk.lines();
    return result;
}

}  // namespace wug::check
