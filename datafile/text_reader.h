#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "datafile/format.h"
#include "datafile/line_scan.h"
#include "io/byte_stream.h"

namespace wug {

// The line buffer: what one read delivers. Tests and writes see its text only
// up to the first zero byte, as a C string would.
class Chunk {
  public:
    [[nodiscard]] std::string_view text() const noexcept;
    [[nodiscard]] std::string_view bytes() const noexcept { return {bytes_.data(), size_}; }
    [[nodiscard]] char first() const noexcept { return size_ == 0 ? '\0' : bytes_[0]; }
    [[nodiscard]] bool is_separator() const noexcept { return wug::is_separator(first()); }

  private:
    friend class TextReader;
    std::array<char, chunk_capacity> bytes_{};
    std::size_t size_ = 0;
    std::size_t text_size_ = 0;  // up to the first zero byte
};

// A text-mode reading of a byte source: CR LF comes out as LF, a lone CR as
// itself, and the first Ctrl-Z ends the text. Reads go through large aligned
// blocks; callers see only chunks, the count token and the two flags.
class TextReader {
  public:
    static constexpr std::size_t default_block_size = std::size_t{128} * 1024;

    // The block size and scan kernel are for tests; the defaults are the fast ones.
    explicit TextReader(ByteSource& source, std::size_t block_size = default_block_size,
                        ScanKernel kernel = ScanKernel::automatic);

    // A block no larger than the source needs, where it tells its size: for
    // a run that reads a few small files, each then takes a small buffer
    // from the heap rather than pages of its own, mapped and unmapped again.
    // One byte more than the file lets the first read take it all; a file
    // that grows meanwhile is read on in more blocks.
    [[nodiscard]] static std::size_t block_size_for(const ByteSource& source);

    // Takes characters until a newline, the 80th character or the end of the
    // text, and returns true. Returns false, leaving the chunk exactly as it
    // was, only when no text is left (at_end() is then set) or a read failed
    // (failed()); so `while (read_chunk(c))` sees every chunk once and never
    // the read that finds the end.
    bool read_chunk(Chunk& chunk);

    // Read past chunks without delivering them, exactly as that many
    // read_chunk() calls would: `count` chunks, or chunks up to and including
    // the `count`-th separator line. Return how many were found, fewer when
    // the text ended or a read failed first. Whole lines go by at memory
    // speed; the text-mode rules are applied one by one only where needed.
    std::uint64_t skip_chunks(std::uint64_t count) { return skip(count, true); }
    std::uint64_t skip_separators(std::uint64_t count) { return skip(count, false); }

    // Skips whitespace, consumes the first word whole (the whitespace after
    // it stays unread) and returns its decimal conversion, 0 when there is
    // no word.
    std::int16_t read_count_token();

    // Set only by a read that ran out of text; it never clears.
    [[nodiscard]] bool at_end() const noexcept { return at_end_; }
    // A read of the source failed: distinct from running out of text. The
    // reader delivers nothing more once this is set.
    [[nodiscard]] bool failed() const noexcept { return failed_; }
    // The errno value of the failed read, 0 when none failed.
    [[nodiscard]] int error() const noexcept { return error_; }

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
    // Copies the run of plain bytes at the read position, up to limit bytes,
    // stopping before any byte the text mode must look at.
    std::size_t copy_plain_run(char* out, std::size_t limit) noexcept;

    ByteSource& source_;
    std::unique_ptr<char[], BlockDeleter> block_;
    std::size_t block_size_;
    LineScanner scanner_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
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

}  // namespace wug
