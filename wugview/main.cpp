#include <cstdio>
#include <string_view>
#include <vector>

#include "io/platform.h"
#include "io/stdio_file.h"
#include "wugview/terminal.h"
#include "wugview/wugview.h"

namespace {

// Standard input, in binary mode: the text-mode rules are the reader's.
class StandardInput final : public wug::ByteSource {
  public:
    StandardInput() { wug::set_binary_mode(stdin); }
    std::optional<std::size_t> read(std::span<char> into) override {
        const std::size_t got = std::fread(into.data(), 1, into.size(), stdin);
        if (got < into.size() && std::ferror(stdin) != 0 && got == 0) return std::nullopt;
        std::clearerr(stdin);
        return got;
    }
};

// Standard error, in binary mode: messages end in LF on every platform.
class StandardError final : public wug::ByteSink {
  public:
    StandardError() { wug::set_binary_mode(stderr); }
    bool write(std::span<const char> bytes) override {
        return std::fwrite(bytes.data(), 1, bytes.size(), stderr) == bytes.size();
    }
    bool flush() override { return std::fflush(stderr) == 0; }
};

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv, argv + argc);
    const wug::wugview::ConsoleSetup console;
    StandardInput input;
    wug::StdioFile output = wug::StdioFile::standard_output();
    StandardError errors;
    return wug::run_wugview(args, input, output, errors);
}
