#include <cstdio>
#include <string_view>
#include <vector>

#include "io/stdio_file.h"
#include "wugcheck/wugcheck.h"

namespace {

class StandardError final : public wug::ByteSink {
  public:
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
