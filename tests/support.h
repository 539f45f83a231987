#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "io/byte_stream.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace wug::test {

#ifdef _WIN32
inline constexpr bool on_windows = true;
#else
inline constexpr bool on_windows = false;
#endif

// Root may write any file, as a plain open for writing would.
inline bool running_as_root() {
#ifdef _WIN32
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// Console text captured as raw bytes.
class StringSink final : public ByteSink {
  public:
    bool write(std::span<const char> bytes) override {
        if (fail_writes) return false;
        data.append(bytes.data(), bytes.size());
        return true;
    }
    bool flush() override { return !fail_flush; }
    std::string data;
    bool fail_writes = false;
    bool fail_flush = false;
};

// Hands out bytes in pieces of at most `piece` bytes, like a pipe would.
class StringSource final : public ByteSource {
  public:
    explicit StringSource(std::string bytes, std::size_t piece = SIZE_MAX, std::size_t fail_after = SIZE_MAX)
        : bytes_(std::move(bytes)), piece_(piece), fail_after_(fail_after) {}
    std::optional<std::size_t> read(std::span<char> into) override {
        if (pos_ >= fail_after_) return std::nullopt;
        const std::size_t count = std::min({into.size(), piece_, bytes_.size() - pos_, fail_after_ - pos_});
        std::copy_n(bytes_.data() + pos_, count, into.data());
        pos_ += count;
        return count;
    }

  private:
    std::string bytes_;
    std::size_t pos_ = 0;
    std::size_t piece_;
    std::size_t fail_after_;
};

inline void write_file(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace wug::test
