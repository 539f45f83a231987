#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wug {

// Where the text reader gets its raw bytes. A short count is not an error;
// zero means the bytes are exhausted and nullopt means the read failed.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::optional<std::size_t> read(std::span<char> into) = 0;
    // How many bytes there are to read, where that is known beforehand (a
    // regular file): a reader then needs no larger buffer. Only a hint; the
    // reads say what there is.
    [[nodiscard]] virtual std::optional<std::uint64_t> size_hint() const { return std::nullopt; }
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
