/*
 * Opens, reads and closes input files through POSIX descriptors, and tells local time from UTC and
 * which file a standard stream is. ReadFile::open takes kind, size and identity from the open
 * descriptor, so they describe the file opened even if its name changes meanwhile. A failed open
 * leaves an errno value in error_ and no descriptor, after which read gives EBADF.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "wugview/read_file.h"
#include "wugview/terminal.h"

namespace wug::wugview {

ConsoleSetup::ConsoleSetup() = default;
ConsoleSetup::~ConsoleSetup() = default;

bool local_and_utc(std::time_t now, std::tm& local, std::tm& utc) noexcept {
    return localtime_r(&now, &local) != nullptr && gmtime_r(&now, &utc) != nullptr;
}

namespace {

// Device and inode are needed together, as inode numbers repeat from one file system to another.
FileIdentity identity_of(const struct stat& info) {
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace

void ReadFile::close() noexcept {
    // Nothing was written, so a failed close loses nothing.
    if (descriptor_ >= 0) (void)::close(descriptor_);
    descriptor_ = -1;
}

ReadFile ReadFile::open(const std::string& path, bool without_waiting) {
    ReadFile file;
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY;
    // Without O_NONBLOCK, opening a FIFO for reading waits until something opens it for writing.
    if (without_waiting) flags |= O_NONBLOCK;
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        file.error_ = errno == 0 ? ENOENT : errno;
        return file;
    }
    file.descriptor_ = descriptor;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        file.error_ = errno == 0 ? EIO : errno;
        file.close();
        return file;
    }
    file.identity_ = identity_of(info);
    file.regular_ = S_ISREG(info.st_mode);
    if (file.regular_) file.size_ = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
    // Reads of a regular file wait for the disk as they always do; whether
    // to read anything else at all is the caller's to decide.
    if (without_waiting && file.regular_) {
        const int now = ::fcntl(descriptor, F_GETFL);
        if (now < 0 || ::fcntl(descriptor, F_SETFL, now & ~O_NONBLOCK) != 0) {
            file.error_ = errno == 0 ? EIO : errno;
            file.close();
        }
    }
    return file;
}

ReadResult ReadFile::read(std::span<char> into) {
    if (descriptor_ < 0) return {0, EBADF};
    std::size_t wanted = into.size();
    // With 10 bytes of limit left and room for 4096, 10 are asked for; once they are read, the
    // next call returns size 0, as at end of file.
    if (limit_) wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *limit_));
    if (wanted == 0) return {};
    for (;;) {
        const ssize_t got = ::read(descriptor_, into.data(), wanted);
        if (got >= 0) {
            if (limit_) *limit_ -= static_cast<std::uint64_t>(got);
            return {static_cast<std::size_t>(got), 0};
        }
        if (errno != EINTR) return {0, errno == 0 ? EIO : errno};
    }
}

std::optional<std::uint64_t> ReadFile::size_hint() const {
    if (!regular_) return std::nullopt;
    // The limit shrinks with each read and size_ does not: from size 100 and limit 30, reading 10
    // leaves a hint of 20.
    return limit_ ? std::min(size_, *limit_) : size_;
}

std::optional<FileIdentity> standard_stream_identity(int stream) {
    struct stat info {};
    if (::fstat(stream, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return identity_of(info);
}

}  // namespace wug::wugview
