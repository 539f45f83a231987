#include "datafile/text_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datafile/decimal.h"
#include "io/text_writer.h"

namespace wug {

namespace {

constexpr char ctrl_z = '\x1A';
// Page alignment lets the kernel copy file data into the block at full speed.
constexpr std::align_val_t block_alignment{4096};

constexpr bool is_whitespace(int c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The first LF, CR, Ctrl-Z or zero byte in [from, to), or `to`: one pass,
// sixteen bytes at a time where the processor can, as a chunk is too short
// for a call of memchr for each to pay.
const char* find_stop(const char* from, const char* to) noexcept {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i z = _mm_set1_epi8(ctrl_z);
    for (; to - from >= 16; from += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, z), _mm_cmpeq_epi8(v, _mm_setzero_si128())));
        const auto bits = static_cast<unsigned>(_mm_movemask_epi8(hit));
        if (bits != 0) return from + std::countr_zero(bits);
    }
#endif
    while (from < to && *from != '\n' && *from != '\r' && *from != ctrl_z && *from != '\0') ++from;
    return from;
}

}  // namespace

std::string_view Chunk::text() const noexcept { return {bytes_.data(), text_size_}; }

void TextReader::BlockDeleter::operator()(char* block) const noexcept {
    ::operator delete(block, block_alignment);
}

std::size_t TextReader::block_size_for(const ByteSource& source) {
    const std::optional<std::uint64_t> size = source.size_hint();
    if (!size || *size >= default_block_size) return default_block_size;
    constexpr std::size_t page = 4096;
    const auto wanted = static_cast<std::size_t>(*size) + 1;
    return std::min(default_block_size, (wanted + page - 1) / page * page);
}

TextReader::TextReader(ByteSource& source, std::size_t block_size, ScanKernel kernel)
    : source_(source),
      block_(static_cast<char*>(::operator new(std::max<std::size_t>(block_size, 1), block_alignment))),
      block_size_(std::max<std::size_t>(block_size, 1)),
      scanner_(line_scanner(kernel)) {
    if (scanner_ == nullptr) scanner_ = line_scanner();
}

bool TextReader::refill() {
    if (source_done_) return false;
    const ReadResult got = source_.read({block_.get(), block_size_});
    if (got.failed() || got.size == 0) {
        source_done_ = true;
        failed_ = got.failed();
        error_ = got.error;
        return false;
    }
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
    if (c == ctrl_z) {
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

std::size_t TextReader::copy_plain_run(char* out, std::size_t limit) noexcept {
    const char* from = block_.get() + pos_;
    const char* to = from + std::min(limit, end_ - pos_);
    to = find_stop(from, to);
    const auto count = static_cast<std::size_t>(to - from);
    std::memcpy(out, from, count);
    pos_ += count;
    return count;
}

bool TextReader::read_chunk(Chunk& chunk) {
    char* out = chunk.bytes_.data();
    std::size_t taken = 0;
    // The plain runs stop at a zero byte, so the text's end is found here.
    std::size_t first_zero = chunk_capacity;
    while (taken < chunk_capacity) {
        if (!pending_cr_ && pos_ < end_ && !text_ended_) {
            taken += copy_plain_run(out + taken, chunk_capacity - taken);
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
    }
    return taken > 0;
}

std::uint64_t TextReader::skip(std::uint64_t count, bool every_chunk) {
    std::uint64_t found = 0;
    Chunk scratch;
    while (found < count && !at_end_ && !failed_) {
        if (!pending_cr_ && !text_ended_ && end_ - pos_ > scan_group) {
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

std::int16_t TextReader::read_count_token() {
    int c = peek();
    while (c != end_of_text && is_whitespace(c)) {
        take();
        c = peek();
    }
    DecimalConversion conversion;
    bool converting = true;
    while (c != end_of_text && !is_whitespace(c)) {
        if (converting) converting = conversion.feed(static_cast<char>(c));
        take();
        c = peek();
    }
    if (c == end_of_text) at_end_ = at_end_ || !failed_;
    return conversion.value();
}

void copy_text(TextReader& in, TextWriter& out) {
    Chunk chunk;
    // A failed write ends the copy: a header without end (a FIFO) must not
    // go on filling a full disk.
    while (!out.failed() && in.read_chunk(chunk)) out.write(chunk.text());
}

}  // namespace wug
