#include <fcntl.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#endif
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "io/platform.h"
#include "io/system.h"

// Every offset and size below is passed as off_t: one of 32 bits would cut
// a file past 2 GiB short (see _FILE_OFFSET_BITS in CMakeLists.txt).
static_assert(sizeof(off_t) == 8, "off_t must be 64 bits");

namespace wug {

// POSIX streams have no text mode to turn off.
void set_binary_mode(std::FILE*) noexcept {}

bool is_terminal(std::FILE* stream) noexcept { return ::isatty(::fileno(stream)) == 1; }

std::optional<std::uint64_t> regular_file_size(std::FILE* stream) noexcept {
    struct stat info {};
    if (::fstat(::fileno(stream), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// The system says EISDIR itself.
int why_not_opened(const std::string&, int error) noexcept { return error; }

const std::string_view reading_terminal = "reading standard input; end it with Ctrl-D at the start of a line";

namespace platform {

namespace fs = std::filesystem;

std::uint64_t unpredictable_bits() noexcept {
    // Straight from the system: a random device of the C++ library would
    // first ask the processor what it has, with CPUID, which a virtual
    // machine traps.
    std::uint64_t bits = 0;
    return ::getentropy(&bits, sizeof bits) == 0 ? bits : 0;
}

bool Handle::close_descriptor(int descriptor) noexcept {
    // Not retried on EINTR: the descriptor is gone either way on Linux, and
    // a retry could close one opened meanwhile.
    return ::close(descriptor) == 0;
}

// A file without a name where the system makes one (O_TMPFILE); elsewhere
// one whose name is removed the moment it exists.
std::FILE* unnamed_temporary_file(std::string& folder) {
    const char* where = std::getenv("TMPDIR");
    if (where == nullptr || *where == '\0') where = "/tmp";
    folder = where;
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::open(where, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
    if (fd < 0) {
        std::string name = std::string(where) + "/.wug-spool-XXXXXX";
        fd = ::mkstemp(name.data());
        if (fd < 0) return nullptr;
        if (::unlink(name.c_str()) != 0) {
            const int error = errno;
            (void)::close(fd);
            errno = error;
            return nullptr;
        }
    }
    std::FILE* file = ::fdopen(fd, "w+b");
    if (file == nullptr) {
        const int error = errno;
        (void)::close(fd);
        errno = error;
    }
    return file;
}

const std::string_view temporary_folder_variable = "TMPDIR";

bool seek(std::FILE* stream, bool to_end) noexcept {
    return ::fseeko(stream, 0, to_end ? SEEK_END : SEEK_SET) == 0;
}

bool write_all(const Handle& file, std::span<const char> bytes) noexcept {
    while (!bytes.empty()) {
        const ssize_t wrote = ::write(file.get(), bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
    }
    return true;
}

bool write_all_at(const Handle& file, std::span<const char> bytes, std::uint64_t offset) noexcept {
    while (!bytes.empty()) {
        const ssize_t wrote = ::pwrite(file.get(), bytes.data(), bytes.size(), static_cast<off_t>(offset));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(wrote));
        offset += static_cast<std::uint64_t>(wrote);
    }
    return true;
}

std::optional<std::size_t> read_at(const Handle& file, std::span<char> into, std::uint64_t offset) noexcept {
    for (;;) {
        const ssize_t got = ::pread(file.get(), into.data(), into.size(), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        return static_cast<std::size_t>(got);
    }
}

std::optional<std::uint64_t> size_of(const Handle& file) noexcept {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || info.st_size < 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool resize(const Handle& file, std::uint64_t size) noexcept {
    return ::ftruncate(file.get(), static_cast<off_t>(size)) == 0;
}

bool reserve(const Handle& file, std::uint64_t size) noexcept {
#ifdef __linux__
    if (size == 0) return true;
    // The length stays: readers go on seeing the old file until it is written.
    if (::fallocate(file.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
    // A file system that cannot reserve space makes its writes fail instead.
    return errno == EOPNOTSUPP || errno == ENOSYS;
#else
    (void)file;
    (void)size;
    return true;
#endif
}

bool sync(const Handle& file) noexcept { return ::fsync(file.get()) == 0; }

namespace {

bool same_file(const struct stat& a, const struct stat& b) noexcept {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor's number as the system writes it in its names: decimal, no
// sign, no leading zero.
std::optional<int> descriptor_number(std::string_view digits) noexcept {
    if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

// The usual spellings of a descriptor the process already has: what is left
// to go by where the system shows no descriptors of its own (no /proc), or
// has none by that number.
std::optional<int> descriptor_named(std::string_view name) noexcept {
    if (name == "/dev/stdin") return 0;
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (name.starts_with(folder)) return descriptor_number(name.substr(folder.size()));
    }
    return std::nullopt;
}

FileState state_from(const struct stat& info) noexcept {
    FileState state;
    state.device = static_cast<std::uint64_t>(info.st_dev);
    state.inode = static_cast<std::uint64_t>(info.st_ino);
    state.size = static_cast<std::uint64_t>(info.st_size);
    state.changed = {static_cast<std::int64_t>(info.st_ctim.tv_sec),
                     static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
    state.modified = {static_cast<std::int64_t>(info.st_mtim.tv_sec),
                      static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
    state.regular = S_ISREG(info.st_mode);
    return state;
}

// A folder, relative to another (AT_FDCWD: the working folder): open for
// reading where allowed, so that it can be synced. A folder this process
// may write but not list is still a place to write.
Handle open_folder_at(int base, const fs::path& name) noexcept {
    const char* path = name.empty() ? "." : name.c_str();
    Handle folder(::openat(base, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#ifdef O_PATH
    if (!folder.is_open() && errno == EACCES)
        folder = Handle(::openat(base, path, O_PATH | O_DIRECTORY | O_CLOEXEC));
#endif
    return folder;
}

std::optional<std::string> read_link_at(const Handle& folder, const std::string& name) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder.get(), name.c_str(), target.data(), target.size());
        if (length < 0) return std::nullopt;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Where a name leads: its last link's folder, held open, and the name in it.
struct Place {
    Handle folder;
    std::string name;
    // It ends at the link of a descriptor (in /proc, however the name spells
    // it: /dev/stdout, /dev/fd/../fd/1, a link to /proc/self/fd/1), and which
    // one when it is one of this process's own.
    bool descriptor = false;
    std::optional<int> own_descriptor;
};

#ifdef __linux__
// The system's links to descriptors: they lead to the descriptor's file
// whatever its name, and reading them gives no name to follow.
bool descriptor_link(const Handle& folder, const std::string& name) noexcept {
    struct statfs where {};
    return ::fstatfs(folder.get(), &where) == 0 && where.f_type == PROC_SUPER_MAGIC &&
           descriptor_number(name).has_value();
}

bool own_descriptors(const Handle& folder) noexcept {
    struct stat info {};
    if (::fstat(folder.get(), &info) != 0) return false;
    for (const char* own : {"/proc/self/fd", "/proc/thread-self/fd"}) {
        struct stat listed {};
        if (::stat(own, &listed) == 0 && same_file(info, listed)) return true;
    }
    return false;
}
#else
bool descriptor_link(const Handle&, const std::string&) noexcept { return false; }
bool own_descriptors(const Handle&) noexcept { return false; }
#endif

// Follows the name as the system does, one link at a time, each relative to
// the folder it is in: never through a path put together again as a string,
// which may be longer than the system takes. The caller checks that what it
// finds is the file it opened, as the links may change meanwhile.
std::optional<Place> locate(const std::string& name) {
    constexpr int most_links = 40;  // as many as the system follows
    const fs::path path(name);
    Place place;
    place.folder = open_folder_at(AT_FDCWD, path.parent_path());
    place.name = path.filename().string();
    for (int links = 0;; ++links) {
        if (!place.folder.is_open()) return std::nullopt;
        if (place.name.empty() || place.name == "." || place.name == "..") {
            errno = EISDIR;
            return std::nullopt;
        }
        struct stat info {};
        if (::fstatat(place.folder.get(), place.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(info.st_mode))
            return place;
        if (descriptor_link(place.folder, place.name)) {
            place.descriptor = true;
            if (own_descriptors(place.folder)) place.own_descriptor = descriptor_number(place.name);
            return place;
        }
        if (links == most_links) {
            errno = ELOOP;
            return std::nullopt;
        }
        const std::optional<std::string> target = read_link_at(place.folder, place.name);
        if (!target) return std::nullopt;
        const fs::path next(*target);
        place.folder = open_folder_at(next.is_absolute() ? AT_FDCWD : place.folder.get(), next.parent_path());
        place.name = next.filename().string();
    }
}

// The name of the file the descriptor has open, as the system shows it: for
// a link to another process's descriptor, which gives no name to follow.
std::optional<std::string> shown_path(const Handle& file) {
    std::array<char, PATH_MAX> link{};
    const std::string proc = "/proc/self/fd/" + std::to_string(file.get());
    const ssize_t length = ::readlink(proc.c_str(), link.data(), link.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= link.size() || link[0] != '/') return std::nullopt;
    return std::string(link.data(), static_cast<std::size_t>(length));
}

// A regular file that is open: its folder and its name there, checked to be
// the same file. ESTALE: the name holds another file now.
bool place_regular(const std::string& name, const struct stat& info, Output& output) {
    std::optional<Place> place = locate(name);
    if (place && place->descriptor && !place->own_descriptor) {
        const std::optional<std::string> shown = shown_path(output.file);
        if (!shown) return false;
        place = locate(*shown);
    }
    if (!place) return false;
    struct stat there {};
    if (::fstatat(place->folder.get(), place->name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) errno = ESTALE;
        return false;
    }
    if (!S_ISREG(there.st_mode) || !same_file(there, info)) {
        errno = ESTALE;
        return false;
    }
    output.folder.handle = std::move(place->folder);
    output.name = std::move(place->name);
    return true;
}

FileInfo info_from(const struct stat& info) noexcept {
    return FileInfo{static_cast<std::uint32_t>(info.st_mode & 07777), static_cast<std::int64_t>(info.st_uid),
                    static_cast<std::int64_t>(info.st_gid), static_cast<std::uint64_t>(info.st_nlink)};
}

std::optional<Output> open_descriptor(int number) {
    Output output;
    output.way = Output::Way::in_place;
    // A copy of the descriptor: it shares the position and the append mode
    // of the original, which stays open after the run.
    output.file = Handle(::fcntl(number, F_DUPFD_CLOEXEC, 0));
    if (!output.file.is_open()) return std::nullopt;
    const int flags = ::fcntl(output.file.get(), F_GETFL);
    if (flags < 0) return std::nullopt;
    // The refusals of our own say why as the system would have.
    if ((flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(output.file.get(), &info) != 0) return std::nullopt;
    if (S_ISBLK(info.st_mode) || S_ISDIR(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP;
        return std::nullopt;
    }
    return output;
}

std::optional<Output> new_file(const std::string& name) {
    const fs::path path(name);
    const fs::path leaf = path.filename();
    if (leaf.empty() || leaf == "." || leaf == "..") return std::nullopt;
    Output output;
    output.folder.handle = open_folder_at(AT_FDCWD, path.parent_path());
    if (!output.folder.handle.is_open()) return std::nullopt;
    output.name = leaf.string();
    return output;
}

// Opened without waiting (a FIFO that nobody reads fails at once), then
// written as any file is, each write waiting for its room.
Handle open_without_waiting(const std::string& name, int flags) noexcept {
    Handle file(::open(name.c_str(), flags | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    if (!file.is_open()) return file;
    const int now = ::fcntl(file.get(), F_GETFL);
    if (now < 0 || ::fcntl(file.get(), F_SETFL, now & ~O_NONBLOCK) != 0) return Handle();
    return file;
}

// Whether the system's own lookup of the name, with its protections, finds
// the file of that descriptor: a link it refuses to follow (another user's
// in a sticky folder) is refused here as for any file, and one changed
// meanwhile is not taken for the descriptor.
bool reaches_descriptor(const std::string& name, int number) noexcept {
#ifdef O_PATH
    const Handle found(::open(name.c_str(), O_PATH | O_CLOEXEC));
    struct stat info {};
    struct stat given {};
    return found.is_open() && ::fstat(found.get(), &info) == 0 && ::fstat(number, &given) == 0 &&
           same_file(info, given);
#else
    (void)name;
    (void)number;
    return true;
#endif
}

// Creates the file a link to a missing file names, as an open for writing
// through the link would, and finds its folder; the output then replaces it.
bool create_through_link(const std::string& name, Output& output) {
    output.file = Handle(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_CREAT, 0666));
    if (!output.file.is_open()) return false;
    struct stat info {};
    if (::fstat(output.file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Someone else may have made the file meanwhile: then it is theirs, to be
    // replaced like any other and never removed.
    output.created = info.st_size == 0 && info.st_uid == ::geteuid();
    if (!output.created) output.existing = info_from(info);
    return place_regular(name, info, output);
}

}  // namespace

std::optional<Output> open_output(const std::string& name) {
    struct stat link {};
    if (::lstat(name.c_str(), &link) != 0) {
        if (errno != ENOENT) return std::nullopt;
        // A descriptor that is not open is refused as its copy would be.
        if (const std::optional<int> number = descriptor_named(name)) return open_descriptor(*number);
        return new_file(name);
    }
    // A descriptor the process was given is written as it is, however the
    // name reaches it: what counts is where the system's lookup ends.
    const std::optional<Place> place = locate(name);
    if (place && place->own_descriptor && reaches_descriptor(name, *place->own_descriptor))
        return open_descriptor(*place->own_descriptor);
    if (!place || !place->descriptor) {
        if (const std::optional<int> number = descriptor_named(name)) return open_descriptor(*number);
    }

    // The system follows the links, and refuses those its protections
    // forbid, as for any program's open for writing. Nothing is truncated.
    // Another run may put a new file at the name meanwhile, which is then
    // the one to replace: a few tries, then it is refused.
    constexpr int tries = 8;
    Output output;
    struct stat info {};
    for (int attempt = 1;; ++attempt) {
        output.file = open_without_waiting(name, O_WRONLY);
        if (!output.file.is_open()) {
            if (errno != ENOENT || !S_ISLNK(link.st_mode)) return std::nullopt;
            if (create_through_link(name, output)) return output;
            const int error = errno;
            (void)output.file.close();
            errno = error;
            return std::nullopt;
        }
        if (::fstat(output.file.get(), &info) != 0) return std::nullopt;
        // Writing over a disk's first blocks is never what a display file is for.
        if (S_ISBLK(info.st_mode) || S_ISDIR(info.st_mode)) {
            errno = S_ISDIR(info.st_mode) ? EISDIR : ENOTSUP;
            return std::nullopt;
        }
        if (!S_ISREG(info.st_mode)) {
            output.way = Output::Way::in_place;
            return output;
        }
        if (place_regular(name, info, output)) break;
        if (errno != ESTALE || attempt == tries) return std::nullopt;
    }
    output.existing = info_from(info);
    return output;
}

Handle open_to_update(const std::string& name, bool& writable) noexcept {
    Handle file = open_without_waiting(name, O_RDWR);
    writable = file.is_open();
    if (!writable) file = open_without_waiting(name, O_RDONLY);
    return file;
}

std::string name_of_open(const Handle& file, const std::string& name) {
#ifdef __linux__
    // Opening it names the descriptor's file itself, not whatever the name
    // holds by then.
    std::string own = "/proc/self/fd/" + std::to_string(file.get());
    struct stat held {};
    struct stat named {};
    if (::fstat(file.get(), &held) == 0 && ::stat(own.c_str(), &named) == 0 && same_file(held, named))
        return own;
#else
    (void)file;
#endif
    return name;
}

std::optional<Output> output_for(const std::string& name, Handle file) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::nullopt;
    if (!S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return std::nullopt;
    }
    Output output;
    output.file = std::move(file);
    if (!place_regular(name, info, output)) return std::nullopt;
    output.existing = info_from(info);
    return output;
}

std::optional<FileState> state_of(const Handle& file) noexcept {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) return std::nullopt;
    return state_from(info);
}

std::optional<FileState> state_in(const Folder& folder, const std::string& name) noexcept {
    struct stat info {};
    if (::fstatat(folder.handle.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return state_from(info);
}

Handle create_in(const Folder& folder, const std::string& name, bool replacing) noexcept {
    return Handle(::openat(folder.handle.get(), name.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing ? 0600 : 0666));
}

Handle open_in(const Folder& folder, const std::string& name) noexcept {
    return Handle(::openat(folder.handle.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

bool give_owner(const Handle& file, const FileInfo& from) noexcept {
    if (from.owner < 0 || from.group < 0) return true;
    const auto owner = static_cast<uid_t>(from.owner);
    const auto group = static_cast<gid_t>(from.group);
    // Set even where they look like this process's own: the folder, not the
    // process, may have given the new file its group. Only root may give a
    // file away; a group this process belongs to it may keep.
    if (::fchown(file.get(), owner, group) == 0) return true;
    // A file system that keeps no owners of its own (one mounted with
    // uid= and gid=) may refuse the call and still give the new file both.
    struct stat info {};
    return ::fstat(file.get(), &info) == 0 && info.st_uid == owner && info.st_gid == group;
}

bool take_over(const Handle& file, const FileInfo& from) noexcept {
    // Set-ID and sticky bits stay behind: they were given to the old file.
    return ::fchmod(file.get(), static_cast<mode_t>(from.mode & 0777)) == 0;
}

#ifdef __linux__
namespace {

constexpr const char* access_acl = "system.posix_acl_access";

// The attributes a replaced file keeps: its ACL, the user's own, and the
// security modules' labels. File capabilities stay behind with the set-ID
// bits: they were given to the old file.
bool carried(std::string_view name) noexcept {
    return name == access_acl || name.starts_with("user.") ||
           (name.starts_with("security.") && name != "security.capability");
}

// A list or a value the system hands out whole, grown until it fits: it may
// grow meanwhile.
template <typename Call>
std::optional<std::string> whole(Call call) {
    std::string bytes(256, '\0');
    for (;;) {
        const ssize_t got = call(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;
        bytes.resize(bytes.size() * 4);
    }
}

std::optional<std::string> attribute(const Handle& file, const char* name) {
    return whole([&](char* into, std::size_t size) { return ::fgetxattr(file.get(), name, into, size); });
}

}  // namespace

// Not libattr's attr_copy_fd nor libacl's perm_copy_fd: the first sets every
// value again, even a label the new file has already, which takes a right
// the writer may lack; the second gives the new file the old one's mode
// before its owner and group (the set-ID bits too where no ACLs are kept).
bool carry_attributes(const Handle& from, const Handle& to) {
    const std::optional<std::string> names =
        whole([&](char* into, std::size_t size) { return ::flistxattr(from.get(), into, size); });
    if (!names) return errno == ENOTSUP;  // a file system without them has none to carry
    bool has_acl = false;
    for (std::size_t at = 0; at < names->size();) {
        const std::size_t end = std::min(names->find('\0', at), names->size());
        const std::string name = names->substr(at, end - at);
        at = end + 1;
        if (!carried(name)) continue;
        const std::optional<std::string> value = attribute(from, name.c_str());
        if (!value) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        has_acl = has_acl || name == access_acl;
        // One the new file has already (a label its folder gives) needs no
        // right to set it.
        if (attribute(to, name.c_str()) == value) continue;
        if (::fsetxattr(to.get(), name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    // Nor does the new file keep an ACL its folder gave it that the old one
    // did not have.
    if (!has_acl && ::fremovexattr(to.get(), access_acl) != 0 && errno != ENODATA && errno != ENOTSUP)
        return false;
    return true;
}
#else
bool carry_attributes(const Handle&, const Handle&) { return true; }
#endif

// A file held open can be renamed over: open_output() holds every existing
// file open already, for writing over it should the rename be busy.
Renamed rename_over(Output& output, const std::string& from) noexcept {
    const int folder = output.folder.handle.get();
    if (::renameat(folder, from.c_str(), folder, output.name.c_str()) == 0) return Renamed::done;
    return errno == EBUSY ? Renamed::busy : Renamed::failed;
}

bool sync_folder(const Folder& folder) noexcept {
    if (::fsync(folder.handle.get()) == 0) return true;
    // A folder held without read access, or one whose file system keeps no
    // folder data to sync.
    return errno == EBADF || errno == EINVAL;
}

void remove_in(const Folder& folder, const std::string& name) noexcept {
    (void)::unlinkat(folder.handle.get(), name.c_str(), 0);
}

namespace {

struct SignalList {
    std::array<int, 64> numbers{};
    std::size_t count = 0;
    void add(int number) noexcept {
        if (count < numbers.size()) numbers[count++] = number;
    }
};

int hold_depth = 0;
sigset_t mask_before_hold{};

}  // namespace

std::span<const int> stopping_signals() noexcept {
    static const SignalList list = [] {
        SignalList signals;
        // Every signal whose default action ends the process, but for KILL
        // and STOP, which cannot be caught, and XFSZ, which becomes a failed
        // write instead.
        for (const int number :
             {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
              SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGPOLL}) {
            signals.add(number);
        }
#ifdef SIGSTKFLT
        signals.add(SIGSTKFLT);
#endif
#ifdef SIGPWR
        signals.add(SIGPWR);
#endif
#ifdef SIGEMT
        signals.add(SIGEMT);
#endif
#ifdef SIGRTMIN
        for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) signals.add(number);
#endif
        return signals;
    }();
    return {list.numbers.data(), list.count};
}

void handle_unless_ignored(int signal_number, SignalHandler handler) noexcept {
    // One clean-up at a time: the other stopping signals wait for it.
    static const sigset_t others = [] {
        sigset_t set;
        sigemptyset(&set);
        for (const int other : stopping_signals()) (void)sigaddset(&set, other);
        return set;
    }();
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_mask = others;
    // Set, and the action before read back, in one call; where that was not
    // the default it is put back. The signal is held meanwhile, so should it
    // come it finds the action put back: an ignored one is dropped, one with
    // a handler of its own goes to that handler.
    const HeldSignals held;
    struct sigaction previous {};
    // Should this fail, the signal keeps its default action: the run is
    // still stopped, only its temporary file stays.
    if (::sigaction(signal_number, &action, &previous) != 0) return;
    // An ignored signal stays ignored; one that has a handler already (a
    // sanitizer's, a fuzzer's) is that handler's to deal with.
    if ((previous.sa_flags & SA_SIGINFO) != 0 ||
        (previous.sa_handler != SIG_DFL && previous.sa_handler != handler))
        (void)::sigaction(signal_number, &previous, nullptr);
}

void hold_signals() noexcept {
    if (hold_depth++ > 0) return;
    sigset_t stopping;
    sigemptyset(&stopping);
    for (const int number : stopping_signals()) (void)sigaddset(&stopping, number);
    (void)::pthread_sigmask(SIG_BLOCK, &stopping, &mask_before_hold);
}

void release_signals() noexcept {
    if (hold_depth == 0 || --hold_depth > 0) return;
    (void)::pthread_sigmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

void remove_in_handler(int folder, const char* name) noexcept {
    // Nothing is left to do should this fail: the process is ending.
    if (folder >= 0) {
        (void)::unlinkat(folder, name, 0);
    } else {
        (void)::unlink(name);
    }
}

void end_as_signalled(int signal_number) noexcept {
    (void)::signal(signal_number, SIG_DFL);
    // Delivered as the handler returns. A fault raised by the processor
    // would happen again there, now with the default action.
    (void)::raise(signal_number);
}

}  // namespace platform

bool names_descriptor(const std::string& name) {
    const std::optional<platform::Place> place = platform::locate(name);
    return (place && place->descriptor) || platform::descriptor_named(name).has_value();
}

void fail_writes_past_size_limit() noexcept {
    struct sigaction previous {};
    if (::sigaction(SIGXFSZ, nullptr, &previous) != 0) return;
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL) {
        // An ignored XFSZ makes the write that passes the limit fail with
        // EFBIG, which the run reports like a full disk.
        (void)::signal(SIGXFSZ, SIG_IGN);
    }
}

}  // namespace wug
