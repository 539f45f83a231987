#pragma once

// The few things the standard libraries leave to the operating system: only
// the system calls differ per platform, the rules built on them do not.
// io/'s own: what programs see of it is io/system.h and the files built on
// it.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace wug {

// Stops the C library from translating line ends on this stream.
void set_binary_mode(std::FILE* stream) noexcept;

// Whether the stream is a terminal (a console on Windows).
[[nodiscard]] bool is_terminal(std::FILE* stream) noexcept;

// The size of the regular file the stream reads; nothing for anything else
// (a pipe, a device) or when the system cannot tell.
[[nodiscard]] std::optional<std::uint64_t> regular_file_size(std::FILE* stream) noexcept;

namespace platform {

// A file in the temporary folder (TMPDIR or /tmp; the user's own on
// Windows) that no name leads to, for reading and writing, which the system
// removes when it is closed however the process ends; nullptr with errno
// set. `folder` is where it was made, for the messages.
[[nodiscard]] std::FILE* unnamed_temporary_file(std::string& folder);
// The variable that names another temporary folder.
extern const std::string_view temporary_folder_variable;
// Moves the stream to its start or its end, past 2 GiB too.
[[nodiscard]] bool seek(std::FILE* stream, bool to_end) noexcept;

// Bits that no other run can guess, for the names of temporary files; 0
// when the system has none to give.
[[nodiscard]] std::uint64_t unpredictable_bits() noexcept;

// A file or folder the system holds open for us, in binary mode; closed when
// the handle goes.
class Handle {
  public:
    Handle() noexcept = default;
    explicit Handle(int descriptor) noexcept : descriptor_(descriptor) {}
    Handle(Handle&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            (void)close();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { (void)close(); }

    [[nodiscard]] bool is_open() const noexcept { return descriptor_ >= 0; }
    [[nodiscard]] int get() const noexcept { return descriptor_; }
    // False when the system reports a failure, such as a write it had delayed.
    bool close() noexcept { return descriptor_ < 0 || close_descriptor(std::exchange(descriptor_, -1)); }

  private:
    // The system's own close.
    static bool close_descriptor(int descriptor) noexcept;

    int descriptor_ = -1;
};

// All of the bytes at the file's position, or false.
[[nodiscard]] bool write_all(const Handle& file, std::span<const char> bytes) noexcept;
// All of the bytes from `offset` on, leaving the position alone.
[[nodiscard]] bool write_all_at(const Handle& file, std::span<const char> bytes,
                                std::uint64_t offset) noexcept;
// Bytes from `offset` on: how many (0 at the end), or nullopt on failure.
[[nodiscard]] std::optional<std::size_t> read_at(const Handle& file, std::span<char> into,
                                                 std::uint64_t offset) noexcept;
[[nodiscard]] std::optional<std::uint64_t> size_of(const Handle& file) noexcept;
// Sets the file's length; makes sure a later write of `size` bytes finds the
// space on the disk, where the system can.
[[nodiscard]] bool resize(const Handle& file, std::uint64_t size) noexcept;
[[nodiscard]] bool reserve(const Handle& file, std::uint64_t size) noexcept;
// Puts the file's data and length on the disk before returning.
[[nodiscard]] bool sync(const Handle& file) noexcept;
// The folder a replaced file lives in: held open where the system allows, so
// that every later call finds the same folder whatever happens to the names
// on the way to it.
struct Folder {
    Handle handle;
    std::filesystem::path path;  // where the system holds no handle to a folder
};

// What a new file takes over from the one it replaces.
struct FileInfo {
    std::uint32_t mode = 0;  // permission bits (and set-ID bits, which are not taken over)
    std::int64_t owner = -1;
    std::int64_t group = -1;
    // Its names (hard links): the others keep the old bytes after a rename.
    std::uint64_t links = 1;
};

// How an output name is to be written.
struct Output {
    enum class Way {
        // A new file beside the old one (or where none is yet) renamed over it.
        replace,
        // Straight into `file`: a device, a FIFO, or a descriptor the process
        // already has, which must not be renamed over nor truncated.
        in_place,
    };
    Way way = Way::replace;
    Handle file;  // in place: where to write; replace: the old file, open for writing, if any
    Folder folder;
    std::string name;                  // the file's name in its folder
    std::optional<FileInfo> existing;  // the file being replaced, if any
    // The old file was made by this run, through a link to a file that did
    // not exist yet: a failed run removes it again.
    bool created = false;
};

// Opens an output name the way the system's own open for writing finds it:
// links followed by the system (so a link it refuses to follow is refused),
// and the file that was opened is the one replaced, in its own folder. A
// link to a file that does not exist yet has it made, as an open for writing
// through the link would; the caller holds the signals (HeldSignals) across
// the call, so that it can arm the removal of a file the run made before any
// signal comes. A folder, a block device or a name that cannot be opened for
// writing gives nullopt.
[[nodiscard]] std::optional<Output> open_output(const std::string& name);

// A file to read and then replace: open for reading and writing where this
// process may write it (`writable`), for reading alone otherwise. A FIFO
// nobody writes to is opened without waiting.
[[nodiscard]] Handle open_to_update(const std::string& name, bool& writable) noexcept;
// A name that opens the file `file` has open, whatever `name` holds by then;
// `name` where the system has no such name.
[[nodiscard]] std::string name_of_open(const Handle& file, const std::string& name);
// The output that replaces the regular file `file` has open, found under
// `name` and checked to be that file; `file` becomes the output's old file.
[[nodiscard]] std::optional<Output> output_for(const std::string& name, Handle file);

// What tells one state of a file from another: which file it is, its size
// and its last changes. Where the system cannot tell, every state is alike.
struct FileState {
    struct Time {
        std::int64_t seconds = 0;
        std::int64_t nanoseconds = 0;
        bool operator==(const Time&) const = default;
    };
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    Time changed;
    Time modified;
    bool regular = true;
    bool operator==(const FileState&) const = default;
};
// The reason given when a file is found changed or replaced since it was
// read (in errno).
#ifdef ESTALE
inline constexpr int changed_meanwhile = ESTALE;
#else
inline constexpr int changed_meanwhile = EIO;
#endif
[[nodiscard]] std::optional<FileState> state_of(const Handle& file) noexcept;
// Of the name itself in the folder, a link not followed.
[[nodiscard]] std::optional<FileState> state_in(const Folder& folder, const std::string& name) noexcept;

// A new file in the folder, for reading and writing, failing when the name
// exists. One that is to replace another is readable by its owner alone
// until take_over(); a new one gets the mode any newly created file gets.
[[nodiscard]] Handle create_in(const Folder& folder, const std::string& name, bool replacing) noexcept;
// A file in the folder, for reading.
[[nodiscard]] Handle open_in(const Folder& folder, const std::string& name) noexcept;
// Gives a new file the owner and group of the file it replaces, always set
// rather than left to what the folder gives a new file (a set-group-ID
// folder gives its own group); false when this process may not (another
// user's file, a group it is not in), and the old file is then to be
// rewritten in place instead.
[[nodiscard]] bool give_owner(const Handle& file, const FileInfo& from) noexcept;
// Gives a new file the permission bits of the file it replaces.
[[nodiscard]] bool take_over(const Handle& file, const FileInfo& from) noexcept;
// Gives a new file the ACL and extended attributes of the file it replaces;
// false when one of them cannot be carried over (the file is then to be
// rewritten in place instead).
[[nodiscard]] bool carry_attributes(const Handle& from, const Handle& to);

enum class Renamed {
    done,
    // The name cannot be renamed over, e.g. a file mounted there, or on
    // Windows one that a reader still holds open after a few tries.
    busy,
    failed,
};
// Renames `from` over the output's file in its folder, writing the change
// through to the disk where the system does that in the same call. Where a
// file held open cannot be renamed over (Windows), the output's old file is
// closed first, and opened again for writing over it when the rename is
// busy; elsewhere it stays open throughout. So after a busy rename of an
// existing file, the output's `file` is the old file, open for writing.
[[nodiscard]] Renamed rename_over(Output& output, const std::string& from) noexcept;
// Puts the folder's names on the disk (after a rename).
[[nodiscard]] bool sync_folder(const Folder& folder) noexcept;
void remove_in(const Folder& folder, const std::string& name) noexcept;

// Signals.
using SignalHandler = void (*)(int);

// The signals whose default action ends the process, and that a handler can
// catch: a run should not leave a temporary file behind after any of them.
[[nodiscard]] std::span<const int> stopping_signals() noexcept;

// Installs the handler where the signal has its default action: a signal
// that was ignored when the process started (as a shell starts background
// jobs) stays ignored, and one with a handler of its own keeps it.
void handle_unless_ignored(int signal_number, SignalHandler handler) noexcept;

// While one lives, the stopping signals wait: a signal that comes meanwhile
// is handled when the last one goes. Where the system cannot hold signals,
// nothing.
void hold_signals() noexcept;
void release_signals() noexcept;
class HeldSignals {
  public:
    HeldSignals() noexcept { hold_signals(); }
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;
    ~HeldSignals() { release_signals(); }
};

// The calls a signal handler makes; all are safe inside one. `folder` is the
// handle of a Folder, or -1 when `name` is a whole path.
void remove_in_handler(int folder, const char* name) noexcept;
// Puts back the default action and raises the signal again, so the process
// ends as the signal would have ended it.
void end_as_signalled(int signal_number) noexcept;

}  // namespace platform

}  // namespace wug
