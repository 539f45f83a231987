#pragma once

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "io/byte_stream.h"
#include "io/memory_source.h"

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

// A text whose read at byte `fail_at` fails (EIO), as a disk or a pipe may;
// a text that ends first just ends.
class FailingSource final : public ByteSource {
  public:
    FailingSource(std::string_view bytes, std::size_t fail_at)
        : bytes_(bytes.substr(0, fail_at)), fails_(fail_at <= bytes.size()) {}
    ReadResult read(std::span<char> into) override {
        const ReadResult got = bytes_.read(into);
        return got.size == 0 && fails_ ? ReadResult{0, EIO} : got;
    }

  private:
    MemorySource bytes_;
    bool fails_;
};

// What a program run in-process returned and wrote.
// Short texts, mostly of one letter, with here and there a byte a scan
// stops at or passes over (controls, CR, LF, Ctrl-Z, DEL, 0xFF, a tab, a
// zero byte): the same 200 in every run, for holding a kernel to its plain
// loop from every start to every end around its sixteen-byte steps.
inline std::vector<std::string> kernel_test_texts() {
    std::mt19937 random(5);
    const std::string alphabet = std::string("ab ;\x1A\r\n\x7F\xFF\t~\x1F", 12) + std::string(1, '\0');
    std::vector<std::string> texts;
    for (int round = 0; round < 200; ++round) {
        std::string text(static_cast<std::size_t>(random() % 100), 'x');
        for (char& c : text) {
            if (random() % 12 == 0) c = alphabet[random() % alphabet.size()];
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

struct Outcome {
    int status;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs a program in-process, its name before its arguments as a shell would
// give it: run(arguments, out, err) with both streams captured.
template <typename Run>
Outcome run_in_process(std::string_view program, std::vector<std::string_view> args, Run&& run) {
    args.insert(args.begin(), program);
    StringSink out;
    StringSink err;
    const int status = std::forward<Run>(run)(std::span<const std::string_view>(args), out, err);
    return {status, std::move(out.data), std::move(err.data)};
}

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
