/*
 * Reads a header or footer file in chunks and hands each to a walk that measures the shown text
 * line by line, joining the chunks of a long line. When the chunks run out, the tail is read to
 * see what a Ctrl-Z cut off, and a SAUCE record found there clears the tail's lost-text flag. The
 * walk is finished only after that, since finish() is handed the tail. Findings go into the
 * caller's Report, and the TextResult carries back the line count and any read error.
 */
#include "wugcheck/text_check.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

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
        // A line may come in several chunks, so it is begun only when none is open. Keeping its
        // number here lets a width finding stand on the line's start.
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
        // A last line without an LF is still open here; it is counted and measured like the
        // others.
        if (shown_.line_open()) {
            ++lines_;
            end_line();
        }
        shown_.end_text();
        end_of_file(tail, ends);
    }

    [[nodiscard]] std::uint64_t lines() const noexcept { return lines_; }

  private:
    void end_line() {
        const std::uint64_t width = shown_.end_line();
        if (width > screen_columns)
            report_.add(line_, Severity::warning, texts::wide_line(width, shown_.at_stand_in()));
    }

    ShownText shown_;
    std::uint64_t line_ = 0;
    std::uint64_t lines_ = 0;
};

// A SAUCE record: the 128 bytes from "SAUCE00" that art editors append
// after a Ctrl-Z, with their comment block ("COMNT" and 64 bytes a line)
// before it, if any. What lies after the Ctrl-Z is that and nothing else.
constexpr std::size_t sauce_size = 128;
// The comment count is one byte, so at most 255 lines: 128 + 5 + 16320 = 16453 bytes.
constexpr std::size_t sauce_most = sauce_size + 5 + 255 * 64;

struct Sauce {
    std::string title;
    std::string author;
};

std::string field(std::string_view record, std::size_t from, std::size_t size) {
    std::string_view text = record.substr(from, size);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
    return std::string(text);
}

std::optional<Sauce> sauce_of(std::string_view after) {
    // The size test comes first, as the subtraction below would wrap for fewer than 128 bytes.
    if (after.size() < sauce_size || after.size() > sauce_most) return std::nullopt;
    const std::string_view record = after.substr(after.size() - sauce_size);
    if (record.substr(0, 7) != "SAUCE00") return std::nullopt;
    const std::string_view comments = after.substr(0, after.size() - sauce_size);
    // Read as unsigned, so that counts from 128 up do not turn negative. With a count of 2, the
    // comment block must be 5 + 128 = 133 bytes; without a block the count is not looked at.
    const std::size_t lines = static_cast<unsigned char>(record[104]);
    if (!comments.empty() && (comments.substr(0, 5) != "COMNT" || comments.size() != 5 + lines * 64)) {
        return std::nullopt;
    }
    return Sauce{field(record, 7, 35), field(record, 42, 20)};
}

}  // namespace

TextResult check_display_text(const std::string& path, Place place, Report& report) {
    TextResult result;
    // Cleared so that an old errno is not taken for this open's; a failure that sets none is given
    // as ENOENT.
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
    std::string after;
    // One byte more than the largest record, so that a longer tail fails the size test in
    // sauce_of().
    Tail tail = read_tail(reader, lines.line(), &after, sauce_most + 1);
    if (reader.failed()) {
        result.error = reader.error();
        return result;
    }
    const std::optional<Sauce> sauce = tail.ctrl_z ? sauce_of(after) : std::nullopt;
    // The record is the editor's, and no text the sysop lost.
    if (sauce) tail.text_after = false;
    walk.finish(tail, lines.ends());
    if (sauce) report.add(tail.line, Severity::note, texts::sauce(sauce->title, sauce->author));
    result.lines = walk.lines();
    return result;
}

}  // namespace wug::wugcheck
