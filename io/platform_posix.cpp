#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "io/platform.h"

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

bool may_write(const std::string& path) noexcept { return ::access(path.c_str(), W_OK) == 0; }

namespace platform {

namespace fs = std::filesystem;

std::uint64_t unpredictable_bits() noexcept {
    // Straight from the system: a random device of the C++ library would
    // first ask the processor what it has, with CPUID, which a virtual
    // machine traps.
    std::uint64_t bits = 0;
    return ::getentropy(&bits, sizeof bits) == 0 ? bits : 0;
}

Handle::Handle(Handle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

Handle& Handle::operator=(Handle&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

Handle::~Handle() { close(); }

bool Handle::close() noexcept {
    if (descriptor_ < 0) return true;
    // Not retried on EINTR: the descriptor is gone either way on Linux, and
    // a retry could close one opened meanwhile.
    return ::close(std::exchange(descriptor_, -1)) == 0;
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

// The names that stand for a descriptor the process already has.
std::optional<int> descriptor_named(std::string_view name) noexcept {
    if (name == "/dev/stdin") return 0;
    if (name == "/dev/stdout") return 1;
    if (name == "/dev/stderr") return 2;
    for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        if (!name.starts_with(folder)) continue;
        const std::string_view digits = name.substr(folder.size());
        // As the system reads these names: decimal, no sign, no leading zero.
        if (digits.empty() || digits.size() > 9 || (digits.size() > 1 && digits[0] == '0'))
            return std::nullopt;
        int number = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            number = number * 10 + (c - '0');
        }
        return number;
    }
    return std::nullopt;
}

Handle open_folder(const fs::path& path) noexcept {
    const char* name = path.empty() ? "." : path.c_str();
    Handle folder(::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
#ifdef O_PATH
    // A folder this process may write but not list is still a place to
    // write; it then cannot be synced.
    if (!folder.is_open() && errno == EACCES) folder = Handle(::open(name, O_PATH | O_DIRECTORY | O_CLOEXEC));
#endif
    return folder;
}

// The name of the file the descriptor has open: the one the system found,
// links and all, not one found again by reading the links ourselves.
std::optional<fs::path> path_of(const Handle& file, const std::string& name) {
    std::array<char, PATH_MAX> link{};
    const std::string proc = "/proc/self/fd/" + std::to_string(file.get());
    const ssize_t length = ::readlink(proc.c_str(), link.data(), link.size());
    if (length > 0 && static_cast<std::size_t>(length) < link.size() && link[0] == '/') {
        return fs::path(std::string(link.data(), static_cast<std::size_t>(length)));
    }
    // Without /proc, the same name resolved again; checked against the
    // descriptor by the caller.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.c_str(), nullptr), &std::free);
    if (resolved == nullptr) return std::nullopt;
    return fs::path(resolved.get());
}

// A regular file that is open: where it lives, checked to be the same file.
bool place_regular(const std::string& name, const struct stat& info, Output& output) {
    const std::optional<fs::path> path = path_of(output.file, name);
    if (!path || !path->has_filename()) return false;
    output.folder.path = path->parent_path();
    output.folder.handle = open_folder(output.folder.path);
    output.name = path->filename().string();
    if (!output.folder.handle.is_open()) return false;
    struct stat there {};
    return ::fstatat(output.folder.handle.get(), output.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(there.st_mode) && same_file(there, info);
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
    output.folder.path = path.parent_path();
    output.folder.handle = open_folder(output.folder.path);
    if (!output.folder.handle.is_open()) return std::nullopt;
    output.name = leaf.string();
    return output;
}

}  // namespace

std::optional<Output> open_output(const std::string& name) {
    if (const std::optional<int> number = descriptor_named(name)) return open_descriptor(*number);

    struct stat link {};
    if (::lstat(name.c_str(), &link) != 0) {
        if (errno == ENOENT) return new_file(name);
        return std::nullopt;
    }
    // The system follows the links, and refuses those its protections
    // forbid, as for any program's open for writing. Nothing is truncated.
    Output output;
    output.file = Handle(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
    if (!output.file.is_open()) {
        if (errno != ENOENT || !S_ISLNK(link.st_mode)) return std::nullopt;
        output.dangling = true;
        return output;
    }
    struct stat info {};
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
    if (!place_regular(name, info, output)) return std::nullopt;
    output.existing =
        FileInfo{static_cast<std::uint32_t>(info.st_mode & 07777), static_cast<std::int64_t>(info.st_uid),
                 static_cast<std::int64_t>(info.st_gid)};
    return output;
}

bool create_through_link(const std::string& name, Output& output) {
    output.dangling = false;
    output.file = Handle(::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_CREAT, 0666));
    if (!output.file.is_open()) return false;
    struct stat info {};
    if (::fstat(output.file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Someone else may have made the file meanwhile: then it is theirs, to be
    // replaced like any other and never removed.
    output.created = info.st_size == 0 && info.st_uid == ::geteuid();
    if (!output.created) {
        output.existing =
            FileInfo{static_cast<std::uint32_t>(info.st_mode & 07777), static_cast<std::int64_t>(info.st_uid),
                     static_cast<std::int64_t>(info.st_gid)};
    }
    return place_regular(name, info, output);
}

Handle create_in(const Folder& folder, const std::string& name, bool replacing) noexcept {
    return Handle(::openat(folder.handle.get(), name.c_str(),
                           O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, replacing ? 0600 : 0666));
}

Handle open_in(const Folder& folder, const std::string& name) noexcept {
    return Handle(::openat(folder.handle.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
}

bool take_over(const Handle& file, const FileInfo& from) noexcept {
    const auto owner = static_cast<uid_t>(from.owner);
    const auto group = static_cast<gid_t>(from.group);
    // Only root may give a file away; a group this process belongs to it may
    // still keep. Failing both, the file is this process's own, as any new
    // file would be: that is no failure of the run.
    const bool others = owner != ::geteuid() || group != ::getegid();
    const bool given = !others || ::fchown(file.get(), owner, group) == 0 ||
                       ::fchown(file.get(), static_cast<uid_t>(-1), group) == 0;
    (void)given;
    // Set-ID and sticky bits stay behind: they were given to the old file.
    return ::fchmod(file.get(), static_cast<mode_t>(from.mode & 0777)) == 0;
}

Renamed rename_over(const Folder& folder, const std::string& from, const std::string& to) noexcept {
    if (::renameat(folder.handle.get(), from.c_str(), folder.handle.get(), to.c_str()) == 0)
        return Renamed::done;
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

void fail_writes_past_size_limit() noexcept {
    struct sigaction previous {};
    if (::sigaction(SIGXFSZ, nullptr, &previous) != 0) return;
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_DFL) {
        // An ignored XFSZ makes the write that passes the limit fail with
        // EFBIG, which the run reports like a full disk.
        (void)::signal(SIGXFSZ, SIG_IGN);
    }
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

}  // namespace wug
