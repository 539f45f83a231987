#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "io/byte_stream.h"

namespace wug::wugview {

// Which file a descriptor reaches: its device (volume) and its number there.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A file wugview reads, in binary mode, held by the descriptor it was
// opened as: what it is (a regular file or not, which one, how long) is
// asked of that descriptor, so a name changed meanwhile cannot make it
// something else.
class ReadFile final : public ByteSource {
  public:
    ReadFile() noexcept = default;
    ReadFile(ReadFile&& other) noexcept;
    ReadFile& operator=(ReadFile&& other) noexcept;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile() override;

    // `without_waiting`: the open itself never waits, for a FIFO without a
    // writer or a device without a carrier; a regular file is then read as
    // any other. A failed open leaves the file closed with error() set.
    [[nodiscard]] static ReadFile open(const std::string& path, bool without_waiting);

    [[nodiscard]] bool is_open() const noexcept { return descriptor_ >= 0; }
    // The errno value of a failed open.
    [[nodiscard]] int error() const noexcept { return error_; }
    [[nodiscard]] bool regular() const noexcept { return regular_; }
    // A regular file's size when it was opened.
    [[nodiscard]] std::uint64_t size() const noexcept { return size_; }
    // Nothing where the system cannot tell.
    [[nodiscard]] const std::optional<FileIdentity>& identity() const noexcept { return identity_; }
    // From now on at most `bytes` more are read: the file seems to end there.
    void limit(std::uint64_t bytes) noexcept { limit_ = bytes; }

    ReadResult read(std::span<char> into) override;
    [[nodiscard]] std::optional<std::uint64_t> size_hint() const override;

  private:
    void close() noexcept;

    int descriptor_ = -1;
    int error_ = 0;
    bool regular_ = false;
    std::uint64_t size_ = 0;
    std::optional<FileIdentity> identity_;
    std::optional<std::uint64_t> limit_;
};

// The regular file standard input (0) or standard output (1) is, if it is
// one: what a file read must not be, lest the run read what it writes.
[[nodiscard]] std::optional<FileIdentity> standard_stream_identity(int stream);

}  // namespace wug::wugview
