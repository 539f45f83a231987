#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <exception>
#include <random>
#include <system_error>
#include <utility>

#include "io/platform.h"
#include "io/system.h"

namespace wug {

void set_binary_mode(std::FILE* stream) noexcept { _setmode(_fileno(stream), _O_BINARY); }

bool is_terminal(std::FILE* stream) noexcept { return _isatty(_fileno(stream)) != 0; }

std::optional<std::uint64_t> regular_file_size(std::FILE* stream) noexcept {
    struct _stat64 info {};
    if (_fstat64(_fileno(stream), &info) != 0 || (info.st_mode & _S_IFMT) != _S_IFREG || info.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// The C runtime gives a folder opened as a file the reason of a file that
// may not be read.
int why_not_opened(const std::string& path, int error) noexcept {
    if (error != EACCES) return error;
    try {
        std::error_code ignored;
        return std::filesystem::is_directory(std::filesystem::path(path), ignored) ? EISDIR : error;
    } catch (const std::exception&) {
        return error;
    }
}

const std::string_view reading_terminal = "reading standard input; end it with Ctrl-Z then Enter";

// Descriptors have no names here.
bool names_descriptor(const std::string&) { return false; }

// There is no such signal: a write past a limit fails by itself.
void fail_writes_past_size_limit() noexcept {}

namespace platform {

std::uint64_t unpredictable_bits() noexcept {
    try {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        return 0;
    }
}

namespace fs = std::filesystem;

bool Handle::close_descriptor(int descriptor) noexcept { return _close(descriptor) == 0; }

namespace {

// The folder in UTF-8, for the messages; what the system cannot convert is
// left out.
std::string folder_in_utf8(const wchar_t* folder, DWORD length) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "the temporary folder";
    std::string text(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), text.data(), size, nullptr,
                            nullptr) != size)
        return "the temporary folder";
    return text;
}

}  // namespace

std::FILE* unnamed_temporary_file(std::string& where) {
    std::array<wchar_t, MAX_PATH + 1> folder{};
    const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
    std::array<wchar_t, MAX_PATH + 1> name{};
    if (length > 0 && length <= MAX_PATH) where = folder_in_utf8(folder.data(), length);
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

const std::string_view temporary_folder_variable = "TMP";

bool seek(std::FILE* stream, bool to_end) noexcept {
    return _fseeki64(stream, 0, to_end ? SEEK_END : SEEK_SET) == 0;
}

bool write_all(const Handle& file, std::span<const char> bytes) noexcept {
    while (!bytes.empty()) {
        const auto piece = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), INT_MAX / 2));
        const int wrote = _write(file.get(), bytes.data(), piece);
        if (wrote <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return true;
}

bool write_all_at(const Handle& file, std::span<const char> bytes, std::uint64_t offset) noexcept {
    if (_lseeki64(file.get(), static_cast<__int64>(offset), SEEK_SET) < 0) return false;
    return write_all(file, bytes);
}

std::optional<std::size_t> read_at(const Handle& file, std::span<char> into, std::uint64_t offset) noexcept {
    if (_lseeki64(file.get(), static_cast<__int64>(offset), SEEK_SET) < 0) return std::nullopt;
    const auto piece = static_cast<unsigned>(std::min<std::size_t>(into.size(), INT_MAX / 2));
    const int got = _read(file.get(), into.data(), piece);
    if (got < 0) return std::nullopt;
    return static_cast<std::size_t>(got);
}

std::optional<std::uint64_t> size_of(const Handle& file) noexcept {
    const __int64 size = _filelengthi64(file.get());
    if (size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

bool resize(const Handle& file, std::uint64_t size) noexcept {
    return _chsize_s(file.get(), static_cast<__int64>(size)) == 0;
}

bool reserve(const Handle& file, std::uint64_t size) noexcept {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.get()));
    const std::optional<std::uint64_t> length = size_of(file);
    if (handle == INVALID_HANDLE_VALUE || !length) return false;
    // An allocation below the length would cut the file short for its
    // readers; the length itself stays until the file is written.
    if (size <= *length) return true;
    FILE_ALLOCATION_INFO allocation{};
    allocation.AllocationSize.QuadPart = static_cast<LONGLONG>(size);
    if (SetFileInformationByHandle(handle, FileAllocationInfo, &allocation, sizeof allocation) != 0)
        return true;
    // A file system (or Wine) that cannot reserve space makes its writes
    // fail instead.
    const DWORD error = GetLastError();
    return error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FUNCTION ||
           error == ERROR_NOT_SUPPORTED || error == ERROR_CALL_NOT_IMPLEMENTED;
}

bool sync(const Handle& file) noexcept {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.get()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

namespace {

// The names (hard links) a file has; 1 where the system cannot tell.
std::uint64_t links_of(const fs::path& path) noexcept {
    const HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    (void)CloseHandle(file);
    return known && info.nNumberOfLinks > 0 ? info.nNumberOfLinks : 1;
}

// A link names the file to replace, not itself.
std::optional<fs::path> follow_links(fs::path path) {
    constexpr int max_hops = 40;
    for (int hop = 0; hop < max_hops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        fs::path link = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Output> open_output(const std::string& name) {
    // Where the system gives no errno, the reason is put as POSIX would.
    const std::optional<fs::path> target = follow_links(fs::path(name));
    if (!target) {
        errno = ELOOP;
        return std::nullopt;
    }
    if (!target->has_filename()) {
        errno = ENOENT;
        return std::nullopt;
    }
    std::error_code error;
    const fs::file_type type = fs::status(*target, error).type();
    if (type == fs::file_type::directory) {
        errno = EISDIR;
        return std::nullopt;
    }
    Output output;
    if (type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none) {
        // A device such as NUL or a console.
        output.way = Output::Way::in_place;
        output.file = Handle(_wopen(target->c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT));
        if (!output.file.is_open()) return std::nullopt;
        return output;
    }
    // Replacing by rename needs no write access to the old file; without
    // this a read-only display file would be overwritten after all.
    if (type == fs::file_type::regular) {
        if (_waccess(target->c_str(), 2) != 0) return std::nullopt;
        output.existing = FileInfo{};
        output.existing->links = links_of(*target);
    }
    output.folder.path = target->parent_path();
    if (output.folder.path.empty()) output.folder.path = ".";
    if (!fs::is_directory(output.folder.path, error)) {
        errno = fs::exists(output.folder.path, error) ? ENOTDIR : ENOENT;
        return std::nullopt;
    }
    output.name = target->filename().string();
    return output;
}

Handle create_in(const Folder& folder, const std::string& name, bool) noexcept {
    try {
        const fs::path path = folder.path / name;
        return Handle(_wopen(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                             _S_IREAD | _S_IWRITE));
    } catch (const std::exception&) {
        return Handle();
    }
}

Handle open_in(const Folder& folder, const std::string& name) noexcept {
    try {
        const fs::path path = folder.path / name;
        return Handle(_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    } catch (const std::exception&) {
        return Handle();
    }
}

// Permissions here are the read-only attribute, and a read-only file is never
// replaced: the new file is writable like the old one.
bool take_over(const Handle&, const FileInfo&) noexcept { return true; }

// A new file's owner is whoever makes it, and its access rules come from its
// folder, as for the old one.
bool give_owner(const Handle&, const FileInfo&) noexcept { return true; }

// Nothing beyond the read-only attribute is taken over.
bool carry_attributes(const Handle&, const Handle&) { return true; }

Handle open_to_update(const std::string& name, bool& writable) noexcept {
    try {
        const fs::path path(name);
        // Write access is the read-only attribute, as _waccess() finds. A
        // reader that shares no writing keeps the open for writing out for
        // now; the file is still writable, and the replace says what kept it.
        writable = _waccess(path.c_str(), 2) == 0;
        Handle file;
        if (writable) file = Handle(_wopen(path.c_str(), _O_RDWR | _O_BINARY | _O_NOINHERIT));
        if (!file.is_open()) file = Handle(_wopen(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
        return file;
    } catch (const std::exception&) {
        writable = false;
        return Handle();
    }
}

namespace {

// Whether a rename over `target` that Windows refused was kept out by a
// process holding the file: Windows renames nothing over a file that any
// process has open, however that process shares it. A name this process may
// not remove at all (its access rules say so) is no reader's doing.
bool held_open(DWORD error, const fs::path& target) noexcept {
    if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION)
        return false;
    const HANDLE probe =
        CreateFileW(target.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    (void)CloseHandle(probe);
    return true;
}

}  // namespace

std::string name_of_open(const Handle&, const std::string& name) { return name; }

std::optional<Output> output_for(const std::string& name, Handle file) {
    std::optional<Output> output = open_output(name);
    if (output) output->file = std::move(file);
    return output;
}

// Not told apart: the file is replaced as it is found.
std::optional<FileState> state_of(const Handle&) noexcept { return FileState{}; }
std::optional<FileState> state_in(const Folder&, const std::string&) noexcept { return FileState{}; }

// A file open here cannot be renamed over: the old file is let go first.
Renamed rename_over(Output& output, const std::string& from) noexcept {
    (void)output.file.close();
    try {
        const fs::path source = output.folder.path / from;
        const fs::path target = output.folder.path / output.name;
        // A BBS node shows the display file for a moment: most holds end
        // within these waits (2 s in all). One still held then gets the new
        // content in place, which a reader that lets others write allows.
        static constexpr std::array<DWORD, 5> waits_ms = {100, 200, 400, 600, 700};
        for (std::size_t attempt = 0;; ++attempt) {
            // Written through: the call returns once the new name is on the disk.
            if (MoveFileExW(source.c_str(), target.c_str(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0)
                return Renamed::done;
            if (!held_open(GetLastError(), target)) break;
            if (attempt == waits_ms.size()) {
                // As the C runtime opens any file, sharing reading and
                // writing: the readers that kept the rename out are let in,
                // and stay.
                if (output.existing)
                    output.file = Handle(_wopen(target.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT));
                return Renamed::busy;
            }
            Sleep(waits_ms[attempt]);
        }
    } catch (const std::exception&) {
    }
    return Renamed::failed;
}

// The rename wrote the folder through already.
bool sync_folder(const Folder&) noexcept { return true; }

void remove_in(const Folder& folder, const std::string& name) noexcept {
    try {
        const fs::path path = folder.path / name;
        (void)_wunlink(path.c_str());
    } catch (const std::exception&) {
    }
}

std::span<const int> stopping_signals() noexcept {
    static constexpr std::array<int, 4> signals = {SIGINT, SIGTERM, SIGBREAK, SIGABRT};
    return signals;
}

void handle_unless_ignored(int signal_number, SignalHandler handler) noexcept {
    // The C runtime has no way to ask without installing: put an ignored
    // signal straight back.
    const SignalHandler previous = std::signal(signal_number, handler);
    if (previous == SIG_IGN) (void)std::signal(signal_number, SIG_IGN);
}

// The C runtime cannot hold signals; a console interrupt runs on a thread of
// its own anyway.
void hold_signals() noexcept {}
void release_signals() noexcept {}

void remove_in_handler(int, const char* name) noexcept { (void)_unlink(name); }

void end_as_signalled(int signal_number) noexcept {
    (void)std::signal(signal_number, SIG_DFL);
    (void)std::raise(signal_number);
}

}  // namespace platform

}  // namespace wug
