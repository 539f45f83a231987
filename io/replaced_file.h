#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "io/byte_stream.h"
#include "io/stdio_file.h"
#include "io/text_writer.h"

namespace wug {

namespace platform {
class Handle;
}  // namespace platform

// A file held open from before it is read until it is replaced: reading
// own_name() reads the file held, whatever its name holds meanwhile, and
// ReplacedFile::open_existing() replaces that file only while it is as it
// was when it was held.
class HeldFile {
  public:
    // Opens `name` for reading and writing where this process may write it,
    // for reading alone otherwise. A FIFO nobody writes to is opened without
    // waiting.
    explicit HeldFile(const std::string& name);
    HeldFile(HeldFile&& other) noexcept;
    HeldFile& operator=(HeldFile&& other) noexcept;
    ~HeldFile();

    [[nodiscard]] bool is_open() const noexcept;
    [[nodiscard]] bool writable() const noexcept;
    // Whether its state when it was held is known; without it, the file
    // cannot be told apart from one that took its place.
    [[nodiscard]] bool known() const noexcept;
    [[nodiscard]] bool regular() const noexcept;
    // A name that opens the file held, whatever the name it was held by
    // holds by then; that name where the system has no such name.
    [[nodiscard]] const std::string& own_name() const noexcept;

  private:
    friend class ReplacedFile;
    struct Held;  // the system's handle and what it told of the file

    std::unique_ptr<Held> held_;
};

// A file that others may read at any moment, such as a display file a BBS
// shows: it is written under a temporary name beside the target and renamed
// over it only by commit(), so readers see the old file or the new one and a
// failed run changes nothing.
//
// The name is opened as any program's open for writing would open it: links
// are followed by the system, which may refuse them, and the file that was
// opened is the one replaced, in its own folder. Devices, FIFOs and names of
// descriptors the process already has (/dev/stdout, /dev/fd/N) are written in
// place, never renamed over nor truncated; a block device is refused. A file
// that cannot be renamed over (a file mounted at its name) is overwritten in
// place from the finished temporary file. The new file keeps the old one's
// permission bits, its ACL and extended attributes, its owner and its group;
// where one of them cannot be carried over (another user's file, for a
// process that may not give files away), the old file is overwritten in
// place in the same way instead. Other names (hard links) of a file renamed
// over keep its old bytes: names_left_behind() tells the caller, who warns.
class ReplacedFile {
  public:
    // The temporary file is named `.<program>-<random>.tmp`, so a sysop can
    // tell whose it is.
    explicit ReplacedFile(std::string program);
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    // Without a commit the temporary file is removed.
    ~ReplacedFile();

    // False when the file cannot be written, with errno as the system call
    // that failed set it. Where the refusal is no call's (a block device,
    // say), errno tells nothing.
    bool open(const std::string& name);
    // For a program that reads the old file to make the new one: `held` is
    // the regular file read, held under `name` since before its reading
    // began, its state known. It is the file replaced; commit() puts nothing
    // in place, and changed() is true, once the file at the name is no
    // longer in the state it was held in.
    bool open_existing(const std::string& name, HeldFile held);
    // Reads the old file after open_existing(), from `offset` on: how many
    // bytes (0 at its end), or nothing on failure, with errno set.
    [[nodiscard]] std::optional<std::size_t> read_old(std::span<char> into,
                                                      std::uint64_t offset) const noexcept;
    // open_existing() or commit() failed because the file was changed or
    // replaced since it was read.
    [[nodiscard]] bool changed() const noexcept { return changed_; }
    // Writes DOS text (CR LF line ends).
    TextWriter& text() { return *writer_; }
    // Takes bytes as they are, for content that keeps its own line ends.
    // Unbuffered: hand it large pieces. A file is written through one of
    // text() and bytes(), never both.
    ByteSink& bytes() { return sink_; }
    // Whether the file goes to a temporary name; false when a device, FIFO
    // or descriptor is written in place, which cannot go back.
    [[nodiscard]] bool replacing() const noexcept { return !temporary_.empty(); }
    // Overwrites the first bytes of what was written so far, for a file
    // whose start is known only at its end. Only when replacing(); writing
    // then goes on at the end; after a failure commit() fails too.
    bool overwrite_start(std::span<const char> bytes);
    // Flushes, puts the data on the disk, and puts the new file in place;
    // false on any failure, after which the target is as it was before
    // open().
    bool commit();
    // After a commit() that renamed the new file over the old one: how many
    // other names (hard links) the old file has, each of which still shows
    // its old bytes. 0 when the old file was rewritten in place instead, or
    // had no other name.
    [[nodiscard]] std::uint64_t names_left_behind() const noexcept { return names_left_behind_; }
    // Why open(), a write or commit() failed, the first failure since open():
    // an errno value (EIO where the system gave none), 0 while none has.
    [[nodiscard]] int error() const noexcept { return sink_.error != 0 ? sink_.error : error_; }

  private:
    // Writes straight to a handle: TextWriter buffers already.
    class HandleSink final : public ByteSink {
      public:
        bool write(std::span<const char> bytes) override;
        bool flush() override { return file != nullptr; }
        platform::Handle* file = nullptr;
        int error = 0;  // of the first failed write
    };

    void reset();
    bool start_temporary();
    bool still_as_read();
    bool overwrite_old_file();
    void discard() noexcept;
    // Keeps errno as the reason, unless a failure came first.
    void note_failure() noexcept;
    // For a failed open(): its reason stays in errno.
    void discard_keeping_errno() noexcept;

    // The system's side: the target, the temporary file, and the state of a
    // file read to make the new one when its reading began.
    struct Files;

    std::string program_;
    std::unique_ptr<Files> files_;
    std::string temporary_;  // its name in the target's folder; empty when writing in place
    int temporary_slot_ = -1;
    int created_slot_ = -1;
    HandleSink sink_;
    std::optional<TextWriter> writer_;
    bool broken_ = false;    // an overwrite failed
    bool in_place_ = false;  // the old file is to be overwritten rather than renamed over
    bool changed_ = false;
    std::uint64_t names_left_behind_ = 0;
    int error_ = 0;
};

// What a writer says of a file names_left_behind() is not 0 for, after
// "PROGRAM: NAME: " or the like: that those names keep the old bytes, and
// what to do about it.
[[nodiscard]] std::string names_left_behind_warning(std::uint64_t names);

}  // namespace wug
