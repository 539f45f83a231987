#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/format.h"
#include "datafile/line_scan.h"
#include "io/byte_stream.h"

namespace wug {

// How the line a chunk ends came to an end in the raw bytes.
enum class LineEnd : std::uint8_t { none, lf, crlf };

// The line buffer: what one read delivers. Tests and writes see its text only
// up to the first zero byte, as a C string would. It also tells where its
// bytes lay in the source, for tools that report on the raw file.
class Chunk {
  public:
    [[nodiscard]] std::string_view text() const noexcept;
    [[nodiscard]] std::string_view bytes() const noexcept { return {bytes_.data(), size_}; }
    [[nodiscard]] char first() const noexcept { return size_ == 0 ? '\0' : bytes_[0]; }
    [[nodiscard]] bool is_separator() const noexcept { return wug::is_separator(first()); }

    // The offset in the source of its first raw byte, and how many raw bytes
    // it was read from: one more than it holds when its LF was CR LF.
    [[nodiscard]] std::uint64_t offset() const noexcept { return offset_; }
    [[nodiscard]] std::uint64_t raw_size() const noexcept { return raw_size_; }
    [[nodiscard]] LineEnd line_end() const noexcept {
        if (size_ == 0 || bytes_[size_ - 1] != '\n') return LineEnd::none;
        return raw_size_ > size_ ? LineEnd::crlf : LineEnd::lf;
    }
    // A CR LF is delivered as LF, so every CR in a chunk stood alone.
    [[nodiscard]] bool has_lone_cr() const noexcept { return bytes().find('\r') != std::string_view::npos; }

  private:
    friend class TextReader;
    std::array<char, chunk_capacity> bytes_{};
    std::size_t size_ = 0;
    std::size_t text_size_ = 0;  // up to the first zero byte
    std::uint64_t offset_ = 0;
    std::uint64_t raw_size_ = 0;
};

// The first word of a file as the count token is read: from the first byte
// that is not whitespace up to the next whitespace or the end of the text.
struct CountToken {
    static constexpr std::size_t head_limit = chunk_capacity;

    bool found = false;        // the text holds a word at all
    std::uint64_t offset = 0;  // of its first byte in the source
    std::uint64_t line = 1;    // the source's line it stands on, from 1
    std::uint64_t column = 0;  // bytes before it on that line
    std::uint64_t size = 0;
    std::string head;  // its first head_limit bytes
    // The sign and digits it begins with, 0 when it begins with no digit:
    // the part of it that makes the number.
    std::uint64_t number_size = 0;
    // The digits as written, leading zeros and all, saturating at the
    // largest 64-bit value: what the author meant, where `value` is what
    // the 16-bit conversion makes of it.
    std::uint64_t written = 0;
    std::int16_t value = 0;

    [[nodiscard]] bool is_number() const noexcept { return number_size != 0; }
};

// A text-mode reading of a byte source: CR LF comes out as LF, a lone CR as
// itself, and the first Ctrl-Z ends the text. Reads go through a block no
// larger than the source needs; callers see chunks, the count token, the two
// flags and where in the raw bytes each of them lay, never the block.
class TextReader {
  public:
    explicit TextReader(ByteSource& source);

    // Takes characters until a newline, the 80th character or the end of the
    // text, and returns true. Returns false, leaving the chunk exactly as it
    // was, only when no text is left (at_end() is then set) or a read failed
    // (failed()); so `while (read_chunk(c))` sees every chunk once and never
    // the read that finds the end.
    bool read_chunk(Chunk& chunk);

    // Read past chunks without delivering them, exactly as that many
    // read_chunk() calls would: `count` chunks, or chunks up to and including
    // the `count`-th separator line. Return how many were found, fewer when
    // the text ended or a read failed first.
    std::uint64_t skip_chunks(std::uint64_t count) { return skip(count, true); }
    std::uint64_t skip_separators(std::uint64_t count) { return skip(count, false); }

    // Skips whitespace and consumes the first word whole (the whitespace
    // after it stays unread). Its value is 0 when there is no word.
    CountToken read_count_token();

    // Set only by a read that ran out of text; it never clears.
    [[nodiscard]] bool at_end() const noexcept { return at_end_; }
    // A read of the source failed: distinct from running out of text. The
    // reader delivers nothing more once this is set.
    [[nodiscard]] bool failed() const noexcept { return failed_; }
    // Why it failed: an errno value, 0 while no read has failed.
    [[nodiscard]] int error() const noexcept { return error_; }

    // Where a Ctrl-Z ended the text, once a read has met it.
    [[nodiscard]] std::optional<std::uint64_t> ctrl_z() const noexcept { return ctrl_z_; }
    // Once the text has ended at a Ctrl-Z: the source's raw bytes after it,
    // as a read of the source gives them, for tools that look at what it hid.
    ReadResult read_past_end(std::span<char> into);
    // Bytes the source has handed over so far; once the source is read to
    // its end, its size.
    [[nodiscard]] std::uint64_t source_bytes() const noexcept { return block_offset_ + end_; }

  private:
    static constexpr int end_of_text = -1;

    struct BlockDeleter {
        void operator()(char* block) const noexcept;
    };

    std::uint64_t skip(std::uint64_t count, bool every_chunk);
    // The next character of the text without taking it, or end_of_text.
    int peek();
    void take() noexcept;
    bool refill();
    // The source offset of the next character to deliver.
    [[nodiscard]] std::uint64_t raw_offset() const noexcept {
        return block_offset_ + pos_ - (pending_cr_ ? 1 : 0);
    }
    // Copies the run of bytes at the read position that need no text-mode
    // rule, up to limit bytes.
    std::size_t copy_literal_run(char* out, std::size_t limit) noexcept;

    ByteSource& source_;
    std::size_t block_size_;
    std::unique_ptr<char[], BlockDeleter> block_;
    LineScanner scanner_;  // none: skipping reads chunk by chunk
    StopFinder find_stop_;
    std::uint64_t block_offset_ = 0;  // of the block's first byte in the source
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::optional<std::uint64_t> ctrl_z_;
    bool pending_cr_ = false;   // a CR taken from the block, waiting to see if LF follows
    bool source_done_ = false;  // the source has no more bytes (or failed)
    bool text_ended_ = false;   // no character is left to deliver
    bool at_end_ = false;
    bool failed_ = false;
    int error_ = 0;
};

class TextWriter;

// The copy rule for header and footer files: every chunk's text, in order,
// until the text ends or a write fails. The caller looks at in.failed() and
// the writer's state afterwards.
void copy_text(TextReader& in, TextWriter& out);

// A text file opened to be read later as header and footer files are (every
// chunk's text, up to its Ctrl-Z): the function that reads it, once, handing
// each piece to `take`; or nothing, with `error` set to why it could not be
// opened (an errno value).
using TextFeed = std::function<void(const std::function<void(std::string_view)>& take)>;
[[nodiscard]] std::optional<TextFeed> open_text_feed(const std::string& path, int& error);

}  // namespace wug
