#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <array>
#include <csignal>

#include "io/platform.h"

namespace wug {

void set_binary_mode(std::FILE* stream) noexcept { _setmode(_fileno(stream), _O_BINARY); }

// Write access on Windows is the read-only attribute.
bool may_write(const std::string& path) noexcept { return _access(path.c_str(), 2) == 0; }

std::FILE* create_exclusive(const std::string& path) noexcept {
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
    return file;
}

namespace platform {

std::span<const int> stopping_signals() noexcept {
    static constexpr std::array<int, 3> signals = {SIGINT, SIGTERM, SIGBREAK};
    return signals;
}

void handle_unless_ignored(int signal_number, SignalHandler handler) noexcept {
    // The C runtime has no way to ask without installing: put an ignored
    // signal straight back.
    const SignalHandler previous = std::signal(signal_number, handler);
    if (previous == SIG_IGN) (void)std::signal(signal_number, SIG_IGN);
}

void remove_in_handler(const char* path) noexcept { (void)_unlink(path); }

void end_as_signalled(int signal_number) noexcept {
    (void)std::signal(signal_number, SIG_DFL);
    (void)std::raise(signal_number);
}

}  // namespace platform

}  // namespace wug
