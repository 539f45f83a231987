#pragma once

// The datafile as the check reads it: in large blocks, handed to the
// text-mode reader one line a read, so that after every line it has
// delivered the reader holds nothing and the plain lines after it can be
// taken straight from the block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "io/byte_stream.h"

namespace wug::check {

class LineFeed final : public ByteSource {
  public:
    // Half the reader's usual block: the pages a large file touches are
    // all that it holds more than a small one, and reads this size cost
    // little more.
    static constexpr std::size_t default_block_size = std::size_t{64} * 1024;
    // Large enough for a whole line of the plain kind and the bytes the
    // scan looks at past it.
    static constexpr std::size_t least_block_size = 256;

    // `block_size` 0: as large as the file needs, at most the default.
    // Not `by_line`, reads are handed on whole, for a reader that reads
    // every chunk itself.
    explicit LineFeed(ByteSource& file, std::size_t block_size = 0, bool by_line = true);

    // At most one line, up to and including its LF: fewer bytes when the
    // line is longer than `into` or than what the block holds.
    ReadResult read(std::span<char> into) override;

    // The bytes not yet handed on, at least `wanted` of them unless the
    // file ends first (or a read fails, which the next read() reports).
    [[nodiscard]] std::string_view ahead(std::size_t wanted);
    // Those bytes as far as the block holds them, reading nothing.
    [[nodiscard]] std::string_view held() const noexcept { return {block_.get() + pos_, end_ - pos_}; }
    // The first `count` bytes ahead were taken by other means.
    void pass(std::size_t count) noexcept { pos_ += count; }
    // No byte is left in the file to read into the block.
    [[nodiscard]] bool drained() const noexcept { return done_; }

  private:
    bool fill();

    ByteSource& file_;
    std::unique_ptr<char[]> block_;
    std::size_t size_;
    bool by_line_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool done_ = false;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace wug::check
