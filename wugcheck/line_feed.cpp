/*
 * Keeps a file's unread bytes in one block, between pos_ and end_. read() copies them out, while
 * ahead() and held() show them in place for the caller to take with pass(). Both read() and
 * ahead() refill through fill(), which remembers the end of the file or a failed read.
 */
#include "wugcheck/line_feed.h"

#include <algorithm>
#include <cstring>

namespace wug::check {

namespace {

std::size_t block_size_for(const ByteSource& file, std::size_t asked) {
    if (asked != 0) return std::max(asked, LineFeed::least_block_size);
    const std::optional<std::uint64_t> size = file.size_hint();
    if (!size || *size >= LineFeed::default_block_size) return LineFeed::default_block_size;
    // A small file takes a small block: its pages are all that is touched.
    constexpr std::size_t page = 4096;
    // The extra byte leaves room for the read that finds the end, since fill() reads nothing into
    // a full block: 4096 bytes want 4097 and get 8192.
    const auto wanted = static_cast<std::size_t>(*size) + 1;
    return std::clamp((wanted + page - 1) / page * page, LineFeed::least_block_size,
                      LineFeed::default_block_size);
}

}  // namespace

LineFeed::LineFeed(ByteSource& file, std::size_t block_size, bool by_line)
    : file_(file), size_(block_size_for(file, block_size)), by_line_(by_line) {
    block_.reset(new char[size_]);
}

bool LineFeed::fill() {
    if (done_) return false;
    // Moving the unread bytes to the front makes views from ahead() or held() stale.
    if (pos_ != 0) {
        std::memmove(block_.get(), block_.get() + pos_, end_ - pos_);
        end_ -= pos_;
        pos_ = 0;
    }
    if (end_ == size_) return true;
    const ReadResult got = file_.read({block_.get() + end_, size_ - end_});
    if (got.failed() || got.size == 0) {
        done_ = true;
        failed_ = got.failed();
        error_ = got.error;
        return false;
    }
    end_ += got.size;
    return true;
}

std::string_view LineFeed::ahead(std::size_t wanted) {
    wanted = std::min(wanted, size_);
    while (end_ - pos_ < wanted && fill()) {
    }
    return held();
}

ReadResult LineFeed::read(std::span<char> into) {
    // A failure met earlier by ahead() comes out here, once the bytes read before it are gone.
    if (pos_ == end_ && !fill()) return {0, error_};
    const std::size_t limit = std::min(into.size(), end_ - pos_);
    const char* from = block_.get() + pos_;
    const void* lf = by_line_ ? std::memchr(from, '\n', limit) : nullptr;
    const std::size_t count =
        lf == nullptr ? limit : static_cast<std::size_t>(static_cast<const char*>(lf) - from) + 1;
    std::memcpy(into.data(), from, count);
    pos_ += count;
    return {count};
}

}  // namespace wug::check
