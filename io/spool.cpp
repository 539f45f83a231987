#include "io/spool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/console.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace wug {

namespace {

#ifdef _WIN32
// The folder in UTF-8, for the messages; what the system cannot convert is
// left out.
std::string shown_folder(const wchar_t* folder, DWORD length) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "the temporary folder";
    std::string text(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), text.data(), size, nullptr,
                            nullptr) != size)
        return "the temporary folder";
    return text;
}

// A file in the user's temporary folder that the system deletes when it is
// closed, however the process ends.
std::FILE* unnamed_file(std::string& where) {
    std::array<wchar_t, MAX_PATH + 1> folder{};
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    std::array<wchar_t, MAX_PATH + 1> name{};
    if (length > 0 && length <= MAX_PATH) where = shown_folder(folder.data(), length);
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder.data(), L"wug", 0, name.data()) == 0) {
        errno = EACCES;
        return nullptr;
    }
    HANDLE handle = CreateFileW(name.data(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        (void)DeleteFileW(name.data());
        errno = EACCES;
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd < 0) {
        (void)CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "w+b");
    if (file == nullptr) (void)_close(fd);
    return file;
}
#else
// A file without a name where the system makes one (O_TMPFILE); elsewhere
// one whose name is removed the moment it exists.
int unnamed_file(std::string& where) {
    const char* folder = std::getenv("TMPDIR");
    if (folder == nullptr || *folder == '\0') folder = "/tmp";
    where = folder;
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
    file_ = unnamed_file(folder_);
#else
    const int fd = unnamed_file(folder_);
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

bool Spool::noted(bool done) noexcept {
    if (!done && error_ == 0) error_ = errno != 0 ? errno : EIO;
    return done;
}

std::string Spool::failure() const {
#ifdef _WIN32
    constexpr std::string_view elsewhere = " (set TMP for another folder)";
#else
    constexpr std::string_view elsewhere = " (set TMPDIR for another folder)";
#endif
    const int error = error_ != 0 ? error_ : EIO;
    // Another folder helps with a full one, not with a file-size limit.
    bool full = error == ENOSPC;
#ifdef EDQUOT
    full = full || error == EDQUOT;
#endif
    return "cannot be put aside in " + shown_name(folder_) + ": " + std::strerror(error) +
           (full ? std::string(elsewhere) : std::string());
}

bool Spool::write(std::span<const char> bytes) {
    if (file_ == nullptr) return false;
    errno = 0;
    if (!noted(std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size())) return false;
    size_ += bytes.size();
    return true;
}

bool Spool::flush() {
    errno = 0;
    return file_ != nullptr && noted(std::fflush(file_) == 0);
}

bool Spool::seek(bool to_end) {
#ifdef _WIN32
    return _fseeki64(file_, 0, to_end ? SEEK_END : SEEK_SET) == 0;
#else
    return ::fseeko(file_, 0, to_end ? SEEK_END : SEEK_SET) == 0;
#endif
}

bool Spool::overwrite_start(std::span<const char> bytes) {
    if (file_ == nullptr || bytes.size() > size_) return false;
    errno = 0;
    return noted(std::fflush(file_) == 0 && seek(false) &&
                 std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && seek(true));
}

bool Spool::rewind() {
    errno = 0;
    return file_ != nullptr && noted(std::fflush(file_) == 0 && seek(false));
}

ReadResult Spool::read(std::span<char> into) {
    if (file_ == nullptr) return {0, EIO};
    errno = 0;
    const std::size_t got = std::fread(into.data(), 1, into.size(), file_);
    if (got == 0 && std::ferror(file_) != 0) {
        const int error = errno != 0 ? errno : EIO;
        (void)noted(false);
        return {0, error};
    }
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
