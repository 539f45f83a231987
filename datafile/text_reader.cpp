#include "datafile/text_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "datafile/decimal.h"
#include "io/stdio_file.h"
#include "io/text_writer.h"

namespace wug {

namespace {

constexpr char ctrl_z_byte = '\x1A';
// Page alignment lets the kernel copy file data into the block at full speed.
constexpr std::align_val_t block_alignment{4096};
constexpr std::size_t largest_block = std::size_t{128} * 1024;

// A block no larger than the source needs, where it tells its size: for a
// run that reads a few small files, each then takes a small buffer from the
// heap rather than pages of its own, mapped and unmapped again. One byte
// more than the file lets the first read take it all; a file that grows
// meanwhile is read on in more blocks.
std::size_t block_size_for(const ByteSource& source) {
    const std::optional<std::uint64_t> size = source.size_hint();
    if (!size || *size >= largest_block) return largest_block;
    constexpr std::size_t page = 4096;
    const auto wanted = static_cast<std::size_t>(*size) + 1;
    return std::min(largest_block, (wanted + page - 1) / page * page);
}

constexpr bool is_digit(int c) noexcept { return c >= '0' && c <= '9'; }

constexpr bool is_whitespace(int c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

std::string_view Chunk::text() const noexcept { return {bytes_.data(), text_size_}; }

void TextReader::BlockDeleter::operator()(char* block) const noexcept {
    ::operator delete(block, block_alignment);
}

TextReader::TextReader(ByteSource& source)
    : source_(source),
      block_size_(block_size_for(source)),
      block_(static_cast<char*>(::operator new(block_size_, block_alignment))),
      scanner_(line_scan_kernels().empty() ? nullptr : line_scan_kernels().front().scan),
      find_stop_(line_scan_kernels().empty() ? find_stop : line_scan_kernels().front().find_stop) {}

bool TextReader::refill() {
    if (source_done_) return false;
    const ReadResult got = source_.read({block_.get(), block_size_});
    if (got.failed() || got.size == 0) {
        source_done_ = true;
        failed_ = got.failed();
        error_ = got.error;
        return false;
    }
    block_offset_ += end_;
    pos_ = 0;
    end_ = got.size;
    return true;
}

int TextReader::peek() {
    if (text_ended_ || failed_) return end_of_text;
    if (pending_cr_) {
        if (pos_ == end_) refill();
        if (failed_) return end_of_text;
        return pos_ < end_ && block_[pos_] == '\n' ? '\n' : '\r';
    }
    if (pos_ == end_ && !refill()) {
        text_ended_ = !failed_;
        return end_of_text;
    }
    const char c = block_[pos_];
    if (c == ctrl_z_byte) {
        if (!text_ended_) ctrl_z_ = block_offset_ + pos_;
        text_ended_ = true;
        return end_of_text;
    }
    if (c == '\r') {
        // Whether this CR is half of a line end depends on the next byte,
        // which may lie in the next block.
        ++pos_;
        pending_cr_ = true;
        return peek();
    }
    return static_cast<unsigned char>(c);
}

void TextReader::take() noexcept {
    if (pending_cr_) {
        pending_cr_ = false;
        if (pos_ < end_ && block_[pos_] == '\n') ++pos_;
        return;
    }
    ++pos_;
}

std::size_t TextReader::copy_literal_run(char* out, std::size_t limit) noexcept {
    const char* from = block_.get() + pos_;
    const char* to = from + std::min(limit, end_ - pos_);
    to = find_stop_(from, to);
    const auto count = static_cast<std::size_t>(to - from);
    std::memcpy(out, from, count);
    pos_ += count;
    return count;
}

bool TextReader::read_chunk(Chunk& chunk) {
    const std::uint64_t offset = raw_offset();
    char* out = chunk.bytes_.data();
    std::size_t taken = 0;
    // The literal runs stop at a zero byte, so the text's end is found here.
    std::size_t first_zero = chunk_capacity;
    while (taken < chunk_capacity) {
        if (!pending_cr_ && pos_ < end_ && !text_ended_) {
            taken += copy_literal_run(out + taken, chunk_capacity - taken);
            if (taken == chunk_capacity) break;
        }
        const int c = peek();
        if (c == end_of_text) {
            at_end_ = at_end_ || !failed_;
            break;
        }
        take();
        if (c == '\0' && first_zero > taken) first_zero = taken;
        out[taken++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    // Nothing delivered leaves the previous chunk in place; only bytes that
    // were delivered have been written over it.
    if (taken > 0) {
        chunk.size_ = taken;
        chunk.text_size_ = std::min(first_zero, taken);
        chunk.offset_ = offset;
        chunk.raw_size_ = raw_offset() - offset;
    }
    return taken > 0;
}

std::uint64_t TextReader::skip(std::uint64_t count, bool every_chunk) {
    std::uint64_t found = 0;
    Chunk scratch;
    while (found < count && !at_end_ && !failed_) {
        if (scanner_ != nullptr && !pending_cr_ && !text_ended_ && end_ - pos_ > scan_group) {
            const LineScan scan = scanner_(block_.get(), pos_, end_, count - found, every_chunk);
            found += scan.counted;
            pos_ = scan.resume;
        }
        // The chunk the scan stopped at: the one it was looking for, one the
        // text-mode rules must read, or one that runs into the next block.
        if (read_chunk(scratch) && (every_chunk || scratch.is_separator())) ++found;
    }
    return found;
}

CountToken TextReader::read_count_token() {
    CountToken token;
    std::uint64_t line_start = raw_offset();
    int c = peek();
    while (c != end_of_text && is_whitespace(c)) {
        take();
        if (c == '\n') {
            ++token.line;
            line_start = raw_offset();
        }
        c = peek();
    }
    token.found = c != end_of_text;
    token.offset = raw_offset();
    token.column = token.offset - line_start;
    DecimalConversion conversion;
    bool converting = true;
    bool in_number = true;  // still in the sign and digits it begins with
    while (c != end_of_text && !is_whitespace(c)) {
        if (converting) converting = conversion.feed(static_cast<char>(c));
        if (token.head.size() < CountToken::head_limit) token.head += static_cast<char>(c);
        ++token.size;
        if (in_number && is_digit(c)) {
            token.number_size = token.size;
            const auto digit = static_cast<std::uint64_t>(c - '0');
            token.written =
                token.written > (UINT64_MAX - digit) / 10 ? UINT64_MAX : token.written * 10 + digit;
        } else if (!(in_number && token.size == 1 && (c == '+' || c == '-'))) {
            in_number = false;
        }
        take();
        c = peek();
    }
    if (c == end_of_text) at_end_ = at_end_ || !failed_;
    token.value = conversion.value();
    return token;
}

ReadResult TextReader::read_past_end(std::span<char> into) {
    if (!ctrl_z_) return {};
    const std::uint64_t next = std::max(*ctrl_z_ + 1, block_offset_ + pos_);
    if (next < block_offset_ + end_) {
        // What the block holds past the Ctrl-Z goes first.
        const auto from = static_cast<std::size_t>(next - block_offset_);
        const std::size_t count = std::min(into.size(), end_ - from);
        std::memcpy(into.data(), block_.get() + from, count);
        pos_ = from + count;
        return {count, 0};
    }
    if (source_done_) return {};
    const ReadResult got = source_.read(into);
    if (got.failed() || got.size == 0) {
        source_done_ = true;
        failed_ = got.failed();
        error_ = got.error;
        return got;
    }
    // Counted as a block of its own that is already read.
    block_offset_ += end_ + got.size;
    pos_ = 0;
    end_ = 0;
    return got;
}

std::optional<TextFeed> open_text_feed(const std::string& path, int& error) {
    errno = 0;
    StdioFile opened = StdioFile::open_read(path);
    if (!opened.is_open()) {
        error = errno == 0 ? ENOENT : errno;
        return std::nullopt;
    }
    // Shared, as a function is copied.
    auto file = std::make_shared<StdioFile>(std::move(opened));
    return [file](const std::function<void(std::string_view)>& take) {
        TextReader reader(*file);
        Chunk chunk;
        while (reader.read_chunk(chunk)) take(chunk.text());
    };
}

void copy_text(TextReader& in, TextWriter& out) {
    Chunk chunk;
    // A failed write ends the copy: a header without end (a FIFO) must not
    // go on filling a full disk.
    while (!out.failed() && in.read_chunk(chunk)) out.write(chunk.text());
}

}  // namespace wug
