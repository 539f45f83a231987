#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "io/byte_stream.h"

namespace wug {

// Bytes put aside in a temporary file that no name leads to, for what must
// be read again or finished at its start before it can go on (standard
// input read twice, a datafile whose count comes last): memory stays flat
// whatever the size, and the system removes the file when it is closed,
// however the process ends. Written first, then read from the start.
class Spool final : public ByteSource, public ByteSink {
  public:
    Spool() = default;
    Spool(const Spool&) = delete;
    Spool& operator=(const Spool&) = delete;
    ~Spool() override;

    // In TMPDIR or /tmp (the user's temporary folder on Windows); false
    // with errno set.
    bool open();
    [[nodiscard]] bool is_open() const noexcept { return file_ != nullptr; }
    bool write(std::span<const char> bytes) override;
    bool flush() override;
    // Overwrites its first bytes; writing goes on at the end.
    bool overwrite_start(std::span<const char> bytes);
    // Reading starts again from the first byte.
    bool rewind();
    ReadResult read(std::span<char> into) override;
    // All that was written.
    [[nodiscard]] std::optional<std::uint64_t> size_hint() const override { return size_; }
    // The errno value of the first call that failed once it was open (a full
    // folder, a file-size limit), 0 while none has. Once one has, every call
    // fails.
    [[nodiscard]] int error() const noexcept { return error_; }
    // For a message once error() is set, after "PROGRAM: WHAT: ": "cannot
    // be put aside in FOLDER: WHY", with how to name another folder when
    // this one is full. FOLDER is as the system gives it: a message shows
    // the whole text as it shows a name from outside (shown_name()).
    [[nodiscard]] std::string failure() const;

  private:
    // Open, and no call has failed: what filled a folder or passed a limit
    // once is not written past, nor read as if whole.
    [[nodiscard]] bool usable() const noexcept { return file_ != nullptr && error_ == 0; }
    // Keeps errno as error(), unless a failure came first; `done` as it is.
    bool noted(bool done) noexcept;

    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::string folder_;  // where it was made, for the messages
    int error_ = 0;
};

// Everything `from` holds, from where it is, into `to`, a block at a time;
// false when a read or a write failed (a read's reason in `read_error`).
bool copy_bytes(ByteSource& from, ByteSink& to, int& read_error);

}  // namespace wug
