/*
 * Wraps the Windows C runtime's file calls and keeps one path that a handler for SIGINT, SIGTERM
 * and SIGBREAK deletes before the signal ends the process, from remove_if_interrupted until
 * keep_if_interrupted.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <array>
#include <csignal>
#include <cstring>

#include "datafile/platform.h"

namespace wug {

namespace {

std::array<char, 4096> doomed{};
volatile std::sig_atomic_t armed = 0;

extern "C" void remove_and_end(int signal_number) {
    if (armed != 0) (void)_unlink(doomed.data());
    (void)std::signal(signal_number, SIG_DFL);
    (void)std::raise(signal_number);
}

}  // namespace

void set_binary_mode(std::FILE* stream) noexcept { _setmode(_fileno(stream), _O_BINARY); }

// Write access on Windows is the read-only attribute.
bool may_write(const std::string& path) noexcept { return _access(path.c_str(), 2) == 0; }

std::FILE* create_exclusive(const std::string& path) noexcept {
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    // The stream owns fd only once _fdopen has succeeded.
    if (file == nullptr) _close(fd);
    return file;
}

void remove_if_interrupted(const std::string& path) noexcept {
    // Disarmed before the buffer changes, so a signal during the copy finds nothing to delete. A
    // path that does not fit with its terminator leaves it disarmed.
    armed = 0;
    if (path.size() >= doomed.size()) return;
    std::memcpy(doomed.data(), path.c_str(), path.size() + 1);
    static bool installed = false;
    if (!installed) {
        installed = true;
        for (const int signal_number : {SIGINT, SIGTERM, SIGBREAK}) {
            (void)std::signal(signal_number, remove_and_end);
        }
    }
    armed = 1;
}

void keep_if_interrupted() noexcept { armed = 0; }

}  // namespace wug
