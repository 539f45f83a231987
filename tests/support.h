#pragma once

#include "datafile/byte_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace wug::test {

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
        const std::size_t count =
            std::min({into.size(), piece_, bytes_.size() - pos_, fail_after_ - pos_});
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
    ASSERT_TRUE(out.good()) << path;
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test runs in a fresh directory of its own, since the programs read
// their input files from the current directory.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        dir_ = std::filesystem::temp_directory_path() /
               ("wugtest-" + std::to_string(device()) + "-" + std::to_string(device()));
        std::filesystem::create_directories(dir_);
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(previous_);
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }
    // Names in the directory, to show that nothing was left behind.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

}  // namespace wug::test
