#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// Bytes already in memory, read like a file: standard input held to be read
// again, or a test's text. At most `piece` bytes a read, as a pipe hands them
// out, lets a test reach a reader's block edges. The bytes stay the caller's
// and must outlive the source.
class MemorySource final : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes, std::size_t piece = SIZE_MAX) noexcept
        : rest_(bytes), piece_(std::max<std::size_t>(piece, 1)) {}

    ReadResult read(std::span<char> into) override {
        const std::size_t count = std::min({into.size(), piece_, rest_.size()});
        std::copy_n(rest_.data(), count, into.data());
        rest_.remove_prefix(count);
        return {count};
    }

  private:
    std::string_view rest_;
    std::size_t piece_;
};

// Bytes written kept in memory, to be read again at once: a file made
// only to be shown.
class MemorySink final : public ByteSink {
  public:
    explicit MemorySink(std::string& bytes) noexcept : bytes_(bytes) {}

    bool write(std::span<const char> bytes) override {
        bytes_.append(bytes.data(), bytes.size());
        return true;
    }
    bool flush() override { return true; }

  private:
    std::string& bytes_;
};

// One source to its end, then another: what a first reading of a pipe put
// aside, then the rest of the pipe. A failure of the first ends the reading
// there; a read into no room reads nothing of either.
class ChainedSource final : public ByteSource {
  public:
    ChainedSource(ByteSource& first, ByteSource& then) noexcept : first_(first), then_(then) {}

    ReadResult read(std::span<char> into) override {
        if (!first_done_) {
            const ReadResult got = first_.read(into);
            if (got.size != 0 || got.failed() || into.empty()) return got;
            first_done_ = true;
        }
        return then_.read(into);
    }

  private:
    ByteSource& first_;
    ByteSource& then_;
    bool first_done_ = false;
};

// Bytes in memory read before a source's own, as if they were its first:
// what a first reading of a pipe took, or a line a file lacks.
class PrefixedSource final : public ByteSource {
  public:
    PrefixedSource(std::string_view prefix, ByteSource& then) noexcept
        : prefix_(prefix), chained_(prefix_, then) {}

    ReadResult read(std::span<char> into) override { return chained_.read(into); }

  private:
    MemorySource prefix_;
    ChainedSource chained_;
};

}  // namespace wug
