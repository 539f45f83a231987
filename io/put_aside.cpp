/*
 * Sends writing, reading and rewinding to the spool if it is open, else to a string with its own
 * read position, while RecordingSource fills such a store as its input is read.
 */
#include "io/put_aside.h"

#include <algorithm>

namespace wug {

// The result can be dropped because in_memory() asks the spool itself.
PutAside::PutAside() { (void)spool_.open(); }

bool PutAside::write(std::span<const char> bytes) {
    if (!in_memory()) return spool_.write(bytes);
    held_.append(bytes.data(), bytes.size());
    return true;
}

bool PutAside::flush() { return in_memory() || spool_.flush(); }

bool PutAside::overwrite_start(std::span<const char> bytes) {
    if (!in_memory()) return spool_.overwrite_start(bytes);
    // Never grows the content: 4 bytes over 3 held are refused with nothing changed.
    if (bytes.size() > held_.size()) return false;
    std::copy(bytes.begin(), bytes.end(), held_.begin());
    return true;
}

bool PutAside::rewind() {
    if (!in_memory()) return spool_.rewind();
    read_at_ = 0;
    return true;
}

ReadResult PutAside::read(std::span<char> into) {
    if (!in_memory()) return spool_.read(into);
    // With 10 bytes held and 8 read, a request for 4 gives 2, and the next gives 0.
    const std::size_t count = std::min(into.size(), held_.size() - read_at_);
    std::copy_n(held_.data() + read_at_, count, into.data());
    read_at_ += count;
    return {count};
}

std::optional<std::uint64_t> PutAside::size_hint() const {
    if (!in_memory()) return spool_.size_hint();
    return held_.size();
}

ReadResult RecordingSource::read(std::span<char> into) {
    if (aside_.error() != 0) return {0, aside_.error()};
    const ReadResult got = in_.read(into);
    // Bytes that could not be recorded are not handed on either, so the caller never sees more
    // than a rewind can repeat.
    if (got.size > 0 && !aside_.write(into.first(got.size))) return {0, aside_.error()};
    return got;
}

}  // namespace wug
