#include "io/spool.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wug {

namespace {

#ifndef _WIN32
// A file without a name where the system makes one (O_TMPFILE); elsewhere
// one whose name is removed the moment it exists.
int unnamed_file() {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = "/tmp";
#ifdef O_TMPFILE
    const int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
#endif
    std::string name = std::string(folder) + "/.wug-spool-XXXXXX";
    const int named = ::mkstemp(name.data());
    if (named < 0) return -1;
    if (::unlink(name.c_str()) != 0) {
        const int error = errno;
        (void)::close(named);
        errno = error;
        return -1;
    }
    return named;
}
#endif

}  // namespace

Spool::~Spool() {
    if (file_ != nullptr) (void)std::fclose(file_);
}

bool Spool::open() {
#ifdef _WIN32
    file_ = std::tmpfile();
#else
    const int fd = unnamed_file();
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "w+b");
    if (file_ == nullptr) {
        const int error = errno;
        (void)::close(fd);
        errno = error;
        return false;
    }
#endif
    if (file_ == nullptr) return false;
    // The pieces written and read are large already.
    (void)std::setvbuf(file_, nullptr, _IONBF, 0);
    return true;
}

bool Spool::write(std::span<const char> bytes) {
    if (file_ == nullptr) return false;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return false;
    size_ += bytes.size();
    return true;
}

bool Spool::flush() { return file_ != nullptr && std::fflush(file_) == 0; }

bool Spool::seek(bool to_end) {
#ifdef _WIN32
    return _fseeki64(file_, 0, to_end ? SEEK_END : SEEK_SET) == 0;
#else
    return ::fseeko(file_, 0, to_end ? SEEK_END : SEEK_SET) == 0;
#endif
}

bool Spool::overwrite_start(std::span<const char> bytes) {
    return file_ != nullptr && bytes.size() <= size_ && std::fflush(file_) == 0 && seek(false) &&
           std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && seek(true);
}

bool Spool::rewind() { return file_ != nullptr && std::fflush(file_) == 0 && seek(false); }

ReadResult Spool::read(std::span<char> into) {
    if (file_ == nullptr) return {0, EIO};
    errno = 0;
    const std::size_t got = std::fread(into.data(), 1, into.size(), file_);
    if (got == 0 && std::ferror(file_) != 0) return {0, errno == 0 ? EIO : errno};
    return {got};
}

bool copy_bytes(ByteSource& from, ByteSink& to, int& read_error) {
    std::vector<char> block(std::size_t{128} * 1024);
    for (;;) {
        const ReadResult got = from.read(block);
        if (got.failed()) {
            read_error = got.error;
            return false;
        }
        if (got.size == 0) return true;
        if (!to.write(std::span<const char>(block.data(), got.size))) return false;
    }
}

}  // namespace wug
