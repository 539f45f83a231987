#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wug {

// What one read came to: `size` bytes (0: the bytes are exhausted), or a failure and its reason.
struct ReadResult {
    std::size_t size = 0;
    int error = 0;  // an errno value; 0 when the read did not fail
    [[nodiscard]] bool failed() const noexcept { return error != 0; }
};

// Where the text reader gets its raw bytes. A short count is not an error.
// A failure carries its reason, which the C library would keep in errno only
// until its next call.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual ReadResult read(std::span<char> into) = 0;
    // How many bytes there are to read, where that is known beforehand (a
    // regular file): a reader then needs no larger buffer. Only a hint; the
    // reads say what there is.
    [[nodiscard]] virtual std::optional<std::uint64_t> size_hint() const { return std::nullopt; }
    // A person typing at a terminal, who may need telling that a program
    // waits for them.
    [[nodiscard]] virtual bool is_terminal() const { return false; }
};

// Where the text writer puts its raw bytes. Each call reports success, so a
// full disk or a closed descriptor can never pass for a finished file.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual bool write(std::span<const char> bytes) = 0;
    virtual bool flush() = 0;
};

}  // namespace wug
