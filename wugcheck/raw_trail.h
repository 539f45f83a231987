#pragma once

// What the text-mode reader hides of a file: where and how each line ends,
// lone CRs, where the count token lies, and what comes after a Ctrl-Z. The
// reader itself still decides what the chunks are; this only follows it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "datafile/text_reader.h"
#include "io/byte_stream.h"

namespace wug::check {

enum class LineEnd : std::uint8_t { none, lf, crlf };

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
    // The counts of lines that come after those counted here.
    void add(const LineEndCounts& later) noexcept {
        if (first == LineEnd::none) first = later.first;
        lf += later.lf;
        crlf += later.crlf;
        if (first_lf_line == 0) first_lf_line = later.first_lf_line;
        if (first_crlf_line == 0) first_crlf_line = later.first_crlf_line;
    }
};

// The first word of a file, as the count token is read: raw bytes from the
// first byte that is not whitespace up to the next whitespace or Ctrl-Z.
struct CountToken {
    static constexpr std::size_t head_limit = 64;

    bool found = false;
    std::uint64_t line = 0;
    std::uint64_t column = 0;  // characters before it on its line
    std::uint64_t offset = 0;  // of its first byte in the file
    std::uint64_t size = 0;
    // The sign and digits it begins with, when there is at least one digit:
    // the part of it that makes the number.
    std::uint64_t number_size = 0;
    bool negative = false;
    // The digits of that number without its leading zeros: how many, and
    // the first digits_limit of them.
    static constexpr std::size_t digits_limit = 24;
    std::uint64_t significant = 0;
    std::string digits;
    std::string head;  // its first head_limit bytes

    [[nodiscard]] bool is_number() const noexcept { return number_size != 0; }
};

// Told of what the raw bytes show as they go by.
class RawObserver {
  public:
    virtual ~RawObserver() = default;
    // A CR not followed by LF on this line (maybe told more than once a line).
    virtual void lone_cr(std::uint64_t line) = 0;
};

// Reads the lead of a file, the whitespace before its first word and the
// word itself, as the reader's count token read takes it, counting lines.
class LeadScanner {
  public:
    // Line ends before offset `counted_from` (a line put in front of the
    // file's own) are not counted.
    LeadScanner(std::uint64_t first_line, std::uint64_t counted_from, LineEndCounts& ends,
                RawObserver* observer) noexcept
        : line_(first_line), counted_from_(counted_from), ends_(ends), observer_(observer) {}

    // Takes the bytes at `offset` that belong to the lead; returns how many.
    // The byte that ends the word (whitespace or Ctrl-Z) is not taken.
    std::size_t feed(std::string_view bytes, std::uint64_t offset);
    // The file has no more bytes.
    void end() noexcept;

    [[nodiscard]] bool done() const noexcept { return state_ == State::done; }
    [[nodiscard]] const CountToken& token() const noexcept { return token_; }
    [[nodiscard]] std::uint64_t line() const noexcept { return line_; }
    [[nodiscard]] std::uint64_t line_start() const noexcept { return line_start_; }

  private:
    enum class State : std::uint8_t { blank, word, done };
    void lone_cr() const;

    State state_ = State::blank;
    std::uint64_t line_;
    std::uint64_t line_start_ = 0;  // offset of the current line's first byte
    std::uint64_t counted_from_;
    LineEndCounts& ends_;
    RawObserver* observer_;
    bool pending_cr_ = false;
    bool number_open_ = true;  // still reading the word's sign and digits
    CountToken token_;
};

// What lies after the end of the text.
struct Tail {
    bool ctrl_z = false;            // the text ended at a Ctrl-Z, not at the end of the file
    std::uint64_t line = 0;         // the Ctrl-Z's line
    bool text_after = false;        // something but blank space and Ctrl-Z after it
    bool rest_of_line = false;      // that something begins on the Ctrl-Z's own line
    std::uint64_t lines_after = 0;  // lines that begin after the Ctrl-Z's line
};

// Stands between a file and its TextReader: hands the reader every byte and
// keeps the ones it has not yet been told the reader delivered, so that each
// chunk can be matched to the raw bytes it came from. Memory stays a few of
// the reader's blocks whatever the file's size.
class RawTrail final : public ByteSource {
  public:
    // `prefix` is read before the file's own bytes, as if it were in it (a
    // count line the file lacks); its line is numbered 0. With
    // `count_token` the lead is followed as the count token read takes it.
    RawTrail(ByteSource& file, std::string prefix, bool count_token, RawObserver& observer);

    ReadResult read(std::span<char> into) override;

    // Once the reader has taken the count token.
    [[nodiscard]] const CountToken& token() const noexcept { return lead_.token(); }

    struct Piece {
        std::uint64_t line;
        std::uint64_t column;  // characters before it on its line
        LineEnd end;           // how its line ends, when the chunk ends the line
    };
    // Matches the next chunk the reader delivered.
    Piece follow(const Chunk& chunk);

    // Once the text is over: reads the rest of the file.
    [[nodiscard]] Tail finish();

    // Every byte read has been matched to a chunk, the count token read
    // and the prefix served: the reader holds nothing, and a line may be
    // taken past it straight from the file.
    [[nodiscard]] bool drained() const noexcept {
        return lead_.done() && prefix_served_ == prefix_.size() && cursor_ - base_ == window_.size();
    }
    // The line that begins at the next byte.
    [[nodiscard]] std::uint64_t line() const noexcept { return line_; }
    // Whole lines that went by, not through the reader, counted as
    // follow() counts each chunk that ends a line.
    struct Passed {
        std::uint64_t lines = 0;
        std::uint64_t bytes = 0;  // with their line ends
        LineEndCounts ends;       // their line numbers the file's
    };
    void pass(const Passed& passed) noexcept {
        window_.clear();
        ends_.add(passed.ends);
        line_ += passed.lines;
        cursor_ += passed.bytes;
        line_start_ = cursor_;
        base_ = cursor_;
        file_bytes_ += passed.bytes;
    }

    [[nodiscard]] const LineEndCounts& line_ends() const noexcept { return ends_; }
    // Bytes of the file read so far (the prefix not included): after
    // finish(), the file's size.
    [[nodiscard]] std::uint64_t file_bytes() const noexcept { return file_bytes_; }
    [[nodiscard]] bool failed() const noexcept { return failed_; }
    // The reason of the first failed read (an errno value).
    [[nodiscard]] int error() const noexcept { return error_; }

  private:
    void take(std::span<const char> bytes);
    void compact();
    [[nodiscard]] char at(std::uint64_t offset) const noexcept;
    ReadResult read_file(std::span<char> into);

    ByteSource& file_;
    std::string prefix_;
    std::size_t prefix_served_ = 0;
    RawObserver& observer_;
    LineEndCounts ends_;
    LeadScanner lead_;
    std::string window_;  // raw bytes from offset base_ on
    std::uint64_t base_ = 0;
    std::uint64_t cursor_ = 0;  // the first byte no chunk has been matched to
    std::uint64_t line_;
    std::uint64_t line_start_ = 0;
    std::uint64_t file_bytes_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace wug::check
