#include <cstdio>
#include <string_view>
#include <vector>

#include "io/platform.h"
#include "io/stdio_file.h"
#include "wugcheck/wugcheck.h"

namespace {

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
    wug::StdioFile output = wug::StdioFile::standard_output();
    StandardError errors;
    return wug::run_wugcheck(args, output, errors);
}
