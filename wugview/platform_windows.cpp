#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "io/system.h"
#include "wugview/read_file.h"
#include "wugview/terminal.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace wug::wugview {

ConsoleSetup::ConsoleSetup() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // Only a console has a mode; a file or pipe gets the same bytes as ever.
    if (out == INVALID_HANDLE_VALUE || out == nullptr || GetConsoleMode(out, &mode) == 0) return;
    saved_ = Saved{mode, GetConsoleOutputCP()};
    // Should either fail (a console from before Windows 10), the text still
    // comes through, only with its escape sequences shown.
    (void)SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    (void)SetConsoleOutputCP(CP_UTF8);
}

ConsoleSetup::~ConsoleSetup() {
    if (!saved_) return;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    (void)SetConsoleMode(out, static_cast<DWORD>(saved_->mode));
    (void)SetConsoleOutputCP(saved_->code_page);
}

bool local_and_utc(std::time_t now, std::tm& local, std::tm& utc) noexcept {
    return localtime_s(&local, &now) == 0 && gmtime_s(&utc, &now) == 0;
}

namespace {

// A disk file's volume and index; nothing for a console, a pipe or a device.
std::optional<FileIdentity> identity_of(HANDLE handle) {
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || GetFileType(handle) != FILE_TYPE_DISK)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileInformationByHandle(handle, &info) == 0) return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32U) | info.nFileIndexLow};
}

}  // namespace

void ReadFile::close() noexcept {
    // Nothing was written, so a failed close loses nothing.
    if (descriptor_ >= 0) (void)_close(descriptor_);
    descriptor_ = -1;
}

// Opening a file never waits on Windows as it can for a FIFO elsewhere.
ReadFile ReadFile::open(const std::string& path, bool /*without_waiting*/) {
    ReadFile file;
    const int descriptor = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    if (descriptor < 0) {
        // Windows opens no folder, and says only that access is denied.
        file.error_ = why_not_opened(path, errno == 0 ? ENOENT : errno);
        return file;
    }
    file.descriptor_ = descriptor;
    struct _stat64 info {};
    if (_fstat64(descriptor, &info) != 0) {
        file.error_ = errno == 0 ? EIO : errno;
        file.close();
        return file;
    }
    file.regular_ = (info.st_mode & _S_IFMT) == _S_IFREG;
    if (file.regular_) file.size_ = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
    file.identity_ = identity_of(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
    return file;
}

ReadResult ReadFile::read(std::span<char> into) {
    if (descriptor_ < 0) return {0, EBADF};
    std::size_t wanted = std::min<std::size_t>(into.size(), INT_MAX);
    if (limit_) wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *limit_));
    if (wanted == 0) return {};
    const int got = _read(descriptor_, into.data(), static_cast<unsigned>(wanted));
    if (got < 0) return {0, errno == 0 ? EIO : errno};
    if (limit_) *limit_ -= static_cast<std::uint64_t>(got);
    return {static_cast<std::size_t>(got), 0};
}

std::optional<std::uint64_t> ReadFile::size_hint() const {
    if (!regular_) return std::nullopt;
    return limit_ ? std::min(size_, *limit_) : size_;
}

std::optional<FileIdentity> standard_stream_identity(int stream) {
    return identity_of(GetStdHandle(stream == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE));
}

}  // namespace wug::wugview
