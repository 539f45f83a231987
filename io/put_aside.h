#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "io/byte_stream.h"
#include "io/spool.h"

namespace wug {

// Bytes put aside to be read again from their start, or finished at their
// start: standard input read twice, an input read once to tell its format,
// a datafile whose count comes last. They go to a Spool, so that memory
// stays flat whatever the size.
//
// Where no spool can be made at all (the temporary folder is not there, or
// may not be written in), they are held in memory instead, so that a run
// still works where there is no temporary folder; in_memory() tells. That
// is the only fall-back: a spool that fails on the way (a full folder, a
// file-size limit) stays failed, error() and failure() say why, and what it
// held is not moved to memory, which is no place for what filled a folder.
// In memory, running out of it is std::bad_alloc, as anywhere else.
class PutAside final : public ByteSource, public ByteSink {
  public:
    PutAside();
    PutAside(const PutAside&) = delete;
    PutAside& operator=(const PutAside&) = delete;
    ~PutAside() override = default;

    [[nodiscard]] bool in_memory() const noexcept { return !spool_.is_open(); }
    bool write(std::span<const char> bytes) override;
    bool flush() override;
    // Overwrites its first bytes; writing goes on at the end.
    bool overwrite_start(std::span<const char> bytes);
    // Reading starts again from the first byte.
    bool rewind();
    ReadResult read(std::span<char> into) override;
    // All that was written.
    [[nodiscard]] std::optional<std::uint64_t> size_hint() const override;
    // The spool's (see Spool::error() and Spool::failure()); 0 in memory.
    [[nodiscard]] int error() const noexcept { return spool_.error(); }
    [[nodiscard]] std::string failure() const { return spool_.failure(); }

  private:
    Spool spool_;
    std::string held_;  // in memory
    std::size_t read_at_ = 0;
};

// What `in` gives, put aside as it is read: an input that can be read only
// once, read a first time to find how to read it, and then again from
// `aside` rewound, before the rest of `in` (see ChainedSource). Once the
// spool fails, every read fails with its reason.
class RecordingSource final : public ByteSource {
  public:
    RecordingSource(ByteSource& in, PutAside& aside) noexcept : in_(in), aside_(aside) {}
    ReadResult read(std::span<char> into) override;

  private:
    ByteSource& in_;
    PutAside& aside_;
};

}  // namespace wug
