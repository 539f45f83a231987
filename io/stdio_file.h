#pragma once

#include <cstdio>
#include <string>

#include "io/byte_stream.h"

namespace wug {

// A file opened in binary mode. Text-mode conversion is ours to do, so the
// bytes read and written are the same on every platform.
class StdioFile final : public ByteSource, public ByteSink {
  public:
    StdioFile() = default;
    StdioFile(const StdioFile&) = delete;
    StdioFile& operator=(const StdioFile&) = delete;
    StdioFile(StdioFile&& other) noexcept;
    StdioFile& operator=(StdioFile&& other) noexcept;
    ~StdioFile() override;

    // Not open when it cannot be opened, errno saying why (EISDIR for a
    // folder, on every system).
    [[nodiscard]] static StdioFile open_read(const std::string& path);
    // Standard output, not owned: closing it only flushes.
    [[nodiscard]] static StdioFile standard_output();
    // Standard input and standard error, not owned either, in binary mode.
    [[nodiscard]] static StdioFile standard_input();
    [[nodiscard]] static StdioFile standard_error();

    [[nodiscard]] bool is_open() const noexcept { return file_ != nullptr; }
    ReadResult read(std::span<char> into) override;
    [[nodiscard]] std::optional<std::uint64_t> size_hint() const override;
    [[nodiscard]] bool is_terminal() const override;
    bool write(std::span<const char> bytes) override;
    bool flush() override;
    // Reports a failed flush or close; the file is closed either way.
    bool close();

  private:
    StdioFile(std::FILE* file, bool owned) noexcept;
    static StdioFile adopt(std::FILE* file);

    std::FILE* file_ = nullptr;
    bool owned_ = true;
};

}  // namespace wug
