#include "io/stdio_file.h"

#include <cerrno>
#include <utility>

#include "io/platform.h"
#include "io/system.h"

namespace wug {

StdioFile::StdioFile(std::FILE* file, bool owned) noexcept : file_(file), owned_(owned) {}

StdioFile::StdioFile(StdioFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), owned_(other.owned_) {}

StdioFile& StdioFile::operator=(StdioFile&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::exchange(other.file_, nullptr);
        owned_ = other.owned_;
    }
    return *this;
}

StdioFile::~StdioFile() { close(); }

StdioFile StdioFile::adopt(std::FILE* file) {
    if (file != nullptr) {
        // Our readers and writers keep their own large blocks; a second
        // buffer inside the C library would only copy every byte again.
        // Should this fail, the stream keeps its buffer and works as well.
        (void)std::setvbuf(file, nullptr, _IONBF, 0);
    }
    return StdioFile(file, true);
}

StdioFile StdioFile::open_read(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) errno = why_not_opened(path, errno);
    return adopt(file);
}

StdioFile StdioFile::standard_output() {
    set_binary_mode(stdout);
    return StdioFile(stdout, false);
}

StdioFile StdioFile::standard_input() {
    set_binary_mode(stdin);
    return StdioFile(stdin, false);
}

StdioFile StdioFile::standard_error() {
    set_binary_mode(stderr);
    return StdioFile(stderr, false);
}

ReadResult StdioFile::read(std::span<char> into) {
    if (file_ == nullptr) return {0, EIO};
    errno = 0;
    const std::size_t got = std::fread(into.data(), 1, into.size(), file_);
    if (got < into.size() && std::ferror(file_) != 0) {
        // Bytes taken before the error are still the file's; the error shows
        // on the next call, which takes nothing.
        if (got > 0) {
            std::clearerr(file_);
            return {got};
        }
        return {0, errno == 0 ? EIO : errno};
    }
    return {got};
}

bool StdioFile::is_terminal() const { return file_ != nullptr && wug::is_terminal(file_); }

std::optional<std::uint64_t> StdioFile::size_hint() const {
    if (file_ == nullptr) return std::nullopt;
    return regular_file_size(file_);
}

bool StdioFile::write(std::span<const char> bytes) {
    if (file_ == nullptr) return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
}

bool StdioFile::flush() { return file_ != nullptr && std::fflush(file_) == 0; }

bool StdioFile::close() {
    if (file_ == nullptr) return true;
    std::FILE* file = std::exchange(file_, nullptr);
    if (!owned_) return std::fflush(file) == 0 && std::ferror(file) == 0;
    return std::fclose(file) == 0;
}

}  // namespace wug
