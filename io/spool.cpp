/*
 * Keeps bytes in an unnamed temporary stream and plays them back through the source and sink
 * interfaces. Data goes in through write(), may have its start replaced, and comes out through
 * read() after rewind(). The calls share error_: the first failure is kept there and stops later
 * reads and writes.
 */
#include "io/spool.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "io/platform.h"

namespace wug {

Spool::~Spool() {
    if (file_ != nullptr) (void)std::fclose(file_);
}

bool Spool::open() {
    file_ = platform::unnamed_temporary_file(folder_);
    if (file_ == nullptr) return false;
    // The pieces written and read are large already.
    (void)std::setvbuf(file_, nullptr, _IONBF, 0);
    return true;
}

bool Spool::noted(bool done) noexcept {
    // Callers zero errno first, so a value left by some earlier call is not taken for the reason;
    // a failure that sets none becomes EIO.
    if (!done && error_ == 0) error_ = errno != 0 ? errno : EIO;
    return done;
}

std::string Spool::failure() const {
    const int error = error_ != 0 ? error_ : EIO;
    // Another folder helps with a full one, not with a file-size limit.
    bool full = error == ENOSPC;
#ifdef EDQUOT
    full = full || error == EDQUOT;
#endif
    return "cannot be put aside in " + folder_ + ": " + std::strerror(error) +
           (full ? " (set " + std::string(platform::temporary_folder_variable) + " for another folder)"
                 : std::string());
}

bool Spool::write(std::span<const char> bytes) {
    if (!usable()) return false;
    errno = 0;
    if (!noted(std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size())) return false;
    size_ += bytes.size();
    return true;
}

bool Spool::flush() {
    errno = 0;
    return usable() && noted(std::fflush(file_) == 0);
}

bool Spool::overwrite_start(std::span<const char> bytes) {
    // Too long a piece is refused without setting error_, so the spool stays usable. With 10 bytes
    // written, 10 may be replaced but not 11, hence size_ never changes here.
    if (!usable() || bytes.size() > size_) return false;
    errno = 0;
    return noted(std::fflush(file_) == 0 && platform::seek(file_, false) &&
                 std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() &&
                 platform::seek(file_, true));
}

bool Spool::rewind() {
    errno = 0;
    // A C stream needs this flush or seek between its last write and its first read.
    return usable() && noted(std::fflush(file_) == 0 && platform::seek(file_, false));
}

ReadResult Spool::read(std::span<char> into) {
    if (file_ == nullptr) return {0, EIO};
    if (error_ != 0) return {0, error_};
    errno = 0;
    const std::size_t got = std::fread(into.data(), 1, into.size(), file_);
    // Bytes that came before an error are still handed over; nothing read and no error means the
    // end.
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
        // read_error is left untouched here, so a caller who zeroed it can tell a failed write
        // from a failed read.
        if (!to.write(std::span<const char>(block.data(), got.size))) return false;
    }
}

}  // namespace wug
