/*
 * Bytes enter through read(), which serves the prefix and then the file, and copies what it hands
 * out into window_. While the lead is unfinished, take() has LeadScanner walk the new bytes and
 * moves cursor_ with it; after that follow() moves it, chunk by chunk in the order the reader
 * delivered them. Offsets count the prefix as well as the file, and window_ begins at base_, so
 * cursor_ - base_ is an index into it. finish() comes last, as it empties the window and reads the
 * file directly.
 */
#include "wugcheck/raw_trail.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace wug::check {

namespace {

constexpr char ctrl_z = '\x1A';

constexpr bool is_whitespace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr bool is_digit(char c) noexcept { return c >= '0' && c <= '9'; }

// Bytes matched to no chunk yet are kept; those behind are dropped once
// they are this many and at least half of what is held.
constexpr std::uint64_t compact_at = std::uint64_t{64} * 1024;

}  // namespace

void LeadScanner::lone_cr() const {
    if (observer_ != nullptr) observer_->lone_cr(line_);
}

// The lead may be cut anywhere between calls: the state, a pending CR and the half-read token
// carry over, so a CR that ends one call and an LF that starts the next still make one CR LF.
std::size_t LeadScanner::feed(std::string_view bytes, std::uint64_t offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const std::uint64_t at = offset + i;
        if (state_ == State::done) return i;
        if (state_ == State::blank) {
            // Cleared at each blank byte and set again only by a CR, so CR CR LF tells of one lone
            // CR and then counts one CR LF.
            const bool after_cr = std::exchange(pending_cr_, false);
            if (after_cr && c != '\n') lone_cr();
            if (c == ctrl_z) {
                state_ = State::done;
                return i;
            }
            if (c == '\n') {
                // The prefix's own LF lies before counted_from_ and is left out of the counts, but
                // it still moves the line number from 0 to 1.
                if (at >= counted_from_) ends_.add(after_cr ? LineEnd::crlf : LineEnd::lf, line_);
                ++line_;
                line_start_ = at + 1;
                continue;
            }
            if (c == '\r') {
                pending_cr_ = true;
                continue;
            }
            if (is_whitespace(c)) continue;
            // There is no continue here: this byte goes on below as the first of the word.
            state_ = State::word;
            token_.found = true;
            token_.line = line_;
            token_.column = at - line_start_;
            token_.offset = at;
        }
        if (is_whitespace(c) || c == ctrl_z) {
            state_ = State::done;
            return i;
        }
        if (token_.head.size() < CountToken::head_limit) token_.head += c;
        ++token_.size;
        // In "-012x" the 0 makes number_size 2 but is not significant, 1 and 2 make the digits
        // "12" and number_size 4, and x closes the number. A sign alone leaves number_size 0.
        if (number_open_) {
            if (is_digit(c)) {
                token_.number_size = token_.size;
                if (token_.significant != 0 || c != '0') {
                    ++token_.significant;
                    if (token_.digits.size() < CountToken::digits_limit) token_.digits += c;
                }
            } else if (token_.size == 1 && (c == '+' || c == '-')) {
                token_.negative = c == '-';
            } else {
                number_open_ = false;
            }
        }
    }
    return bytes.size();
}

void LeadScanner::end() noexcept {
    if (state_ == State::blank && pending_cr_) lone_cr();
    pending_cr_ = false;
    state_ = State::done;
}

RawTrail::RawTrail(ByteSource& file, std::string prefix, bool count_token, RawObserver& observer)
    : file_(file),
      prefix_(std::move(prefix)),
      observer_(observer),
      lead_(prefix_.empty() ? 1 : 0, prefix_.size(), ends_, &observer_),
      line_(prefix_.empty() ? 1 : 0) {
    // With the scanner ended at once, follow() matches chunks from offset 0 and no token is found.
    if (!count_token) lead_.end();
}

ReadResult RawTrail::read_file(std::span<char> into) {
    const ReadResult got = file_.read(into);
    if (got.failed()) {
        failed_ = true;
        if (error_ == 0) error_ = got.error;
    } else {
        file_bytes_ += got.size;
    }
    return got;
}

ReadResult RawTrail::read(std::span<char> into) {
    // One read never mixes prefix and file bytes, so it may return fewer than there is room for.
    // The prefix is not added to file_bytes_.
    if (prefix_served_ < prefix_.size()) {
        const std::size_t count = std::min(into.size(), prefix_.size() - prefix_served_);
        std::copy_n(prefix_.data() + prefix_served_, count, into.data());
        prefix_served_ += count;
        take({into.data(), count});
        return {count};
    }
    const ReadResult got = read_file(into);
    if (got.failed()) return got;
    if (got.size == 0) {
        // A file that ends within its lead gets no further take(), so the scanner's line is
        // fetched here.
        if (!lead_.done()) {
            lead_.end();
            line_ = lead_.line();
            line_start_ = lead_.line_start();
        }
        return got;
    }
    take({into.data(), got.size});
    return got;
}

void RawTrail::take(std::span<const char> bytes) {
    window_.append(bytes.data(), bytes.size());
    if (!lead_.done()) {
        const std::string_view unread = std::string_view(window_).substr(cursor_ - base_);
        // Until the lead ends feed() takes everything; then it stops at the byte that ended the
        // word, which stays at cursor_ for follow().
        cursor_ += lead_.feed(unread, cursor_);
        if (lead_.done()) {
            line_ = lead_.line();
            line_start_ = lead_.line_start();
        }
    }
    compact();
}

void RawTrail::compact() {
    const std::uint64_t behind = cursor_ - base_;
    // Erasing moves no more bytes than it drops, which keeps the cost in step with the bytes read.
    if (behind >= compact_at && behind * 2 >= window_.size()) {
        window_.erase(0, behind);
        base_ = cursor_;
    }
}

char RawTrail::at(std::uint64_t offset) const noexcept {
    // The '\0' matches neither CR nor Ctrl-Z, so an offset outside the window reads as neither.
    if (offset < base_ || offset - base_ >= window_.size()) return '\0';
    return window_[offset - base_];
}

RawTrail::Piece RawTrail::follow(const Chunk& chunk) {
    const std::string_view bytes = chunk.bytes();
    Piece piece{line_, cursor_ - line_start_, LineEnd::none};
    // The reader turns CR LF into LF, so any CR it delivers stood alone.
    if (bytes.find('\r') != std::string_view::npos) observer_.lone_cr(line_);
    std::uint64_t raw = bytes.size();
    if (!bytes.empty() && bytes.back() == '\n') {
        // Every byte before a chunk's LF is the file's own; the LF itself
        // may have been CR LF.
        const bool crlf = at(cursor_ + bytes.size() - 1) == '\r';
        // For a chunk "ab\n" at cursor 10, a CR at offset 12 means the file has four bytes there,
        // and the next line starts at 14 rather than 13.
        if (crlf) ++raw;
        piece.end = crlf ? LineEnd::crlf : LineEnd::lf;
        if (cursor_ + raw - 1 >= prefix_.size()) ends_.add(piece.end, line_);
        ++line_;
        line_start_ = cursor_ + raw;
    }
    cursor_ += raw;
    compact();
    return piece;
}

Tail RawTrail::finish() {
    Tail tail;
    if (at(cursor_) != ctrl_z || cursor_ - base_ >= window_.size()) return tail;
    tail.ctrl_z = true;
    tail.line = line_;
    std::uint64_t line_ends = 0;
    std::uint64_t since_line_end = 0;
    const auto scan = [&](std::string_view bytes) {
        for (const char c : bytes) {
            if (c == '\n') {
                ++line_ends;
                since_line_end = 0;
                continue;
            }
            ++since_line_end;
            if (!is_whitespace(c) && c != ctrl_z) {
                tail.text_after = true;
                if (line_ends == 0) tail.rest_of_line = true;
            }
        }
    };
    // The window holds what the reader took in beyond the Ctrl-Z; it must be scanned before it is
    // cleared and before the rest of the file is read.
    scan(std::string_view(window_).substr(cursor_ - base_ + 1));
    window_.clear();
    window_.shrink_to_fit();
    base_ = cursor_;
    std::vector<char> block(std::size_t{64} * 1024);
    for (;;) {
        const ReadResult got = read_file(block);
        if (got.failed() || got.size == 0) break;
        scan({block.data(), got.size});
    }
    // The first LF ends the Ctrl-Z's own line. "x\nb\nc\n" has three and "x\nb\nc" two plus an
    // unended line: both give 2.
    if (line_ends > 0) tail.lines_after = line_ends - 1 + (since_line_end > 0 ? 1 : 0);
    return tail;
}

}  // namespace wug::check
