#include "io/replaced_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>

#include "io/signal_cleanup.h"

namespace wug {

namespace {

std::string unique_suffix() {
    static std::uint64_t calls = 0;
    std::uint64_t seed = ++calls * 0x9E3779B97F4A7C15u;
    seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Without them, the clock and the counter still make a collision
    // unlikely, and create_in() refuses one.
    seed ^= platform::unpredictable_bits();
    std::mt19937_64 mix(seed);
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(12, '0');
    for (char& c : suffix) c = digits[mix() % (sizeof digits - 1)];
    return suffix;
}

}  // namespace

std::string names_left_behind_warning(std::uint64_t names) {
    const bool one = names == 1;
    return std::to_string(names) +
           (one ? " other name (a hard link) still holds" : " other names (hard links) still hold") +
           " the old file, as only this name was renamed over; for " + (one ? "it" : "them") +
           " to show the new one, make " + (one ? "it a symbolic link" : "them symbolic links") +
           " to this name";
}

ReplacedFile::~ReplacedFile() { discard(); }

bool ReplacedFile::HandleSink::write(std::span<const char> bytes) {
    errno = 0;
    if (file != nullptr && platform::write_all(*file, bytes)) return true;
    if (error == 0) error = errno != 0 ? errno : EIO;
    return false;
}

void ReplacedFile::note_failure() noexcept {
    if (error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void ReplacedFile::reset() {
    discard();
    broken_ = false;
    in_place_ = false;
    changed_ = false;
    as_read_.reset();
    names_left_behind_ = 0;
    error_ = 0;
    sink_.error = 0;
    // Only what fails from here on is the reason.
    errno = 0;
    // Before any file of ours exists, so none can outlive a stopped run.
    prepare_signal_cleanup();
}

HeldFile::HeldFile(const std::string& name) : own_name_(name) {
    file_ = platform::open_to_update(name, writable_);
    if (!file_.is_open()) return;
    state_ = platform::state_of(file_);
    own_name_ = platform::name_of_open(file_, name);
}

bool ReplacedFile::open_existing(const std::string& name, HeldFile held) {
    reset();
    if (!held.state_) {
        errno = EINVAL;
        note_failure();
        return false;
    }
    const platform::FileState as_read = *held.state_;
    target_ = platform::output_for(name, std::move(held.file_));
    if (!target_) {
        changed_ = errno == platform::changed_meanwhile;
        note_failure();
        return false;
    }
    as_read_ = as_read;
    if (!still_as_read()) {
        errno = platform::changed_meanwhile;
        note_failure();
        discard_keeping_errno();
        return false;
    }
    return start_temporary();
}

std::optional<std::size_t> ReplacedFile::read_old(std::span<char> into, std::uint64_t offset) const noexcept {
    if (!target_ || !target_->file.is_open()) {
        errno = EBADF;
        return std::nullopt;
    }
    return platform::read_at(target_->file, into, offset);
}

bool ReplacedFile::still_as_read() {
    if (!as_read_) return true;
    const std::optional<platform::FileState> now = platform::state_in(target_->folder, target_->name);
    changed_ = !now || *now != *as_read_;
    return !changed_;
}

bool ReplacedFile::open(const std::string& name) {
    reset();
    {
        const platform::HeldSignals held;
        target_ = platform::open_output(name);
        if (target_ && target_->created)
            created_slot_ = remove_if_interrupted(target_->folder, target_->name);
    }
    if (!target_) {
        note_failure();
        return false;
    }

    if (target_->way == platform::Output::Way::in_place) {
        sink_.file = &target_->file;
        writer_.emplace(sink_);
        return true;
    }
    return start_temporary();
}

bool ReplacedFile::start_temporary() {
    constexpr int attempts = 16;
    int error = 0;
    for (int attempt = 0; attempt < attempts && !temporary_file_.is_open(); ++attempt) {
        std::string candidate = "." + program_ + "-" + unique_suffix() + ".tmp";
        // Armed before the file exists, with the signals held until it does:
        // a signal at any moment finds the file either absent or armed.
        const platform::HeldSignals held;
        const int slot = remove_if_interrupted(target_->folder, candidate);
        if (slot < 0) break;
        temporary_file_ = platform::create_in(target_->folder, candidate, target_->existing.has_value());
        if (temporary_file_.is_open()) {
            temporary_ = std::move(candidate);
            temporary_slot_ = slot;
        } else {
            error = errno;
            keep_if_interrupted(slot);
        }
    }
    if (!temporary_file_.is_open()) errno = error;
    if (!temporary_file_.is_open()) {
        note_failure();
        discard_keeping_errno();
        return false;
    }
    if (target_->existing) {
        // Attributes, owner and group before the permission bits, which may
        // take away the right to set them. What cannot be carried over is
        // kept by writing the old file in place, as for a file mounted at its
        // name: a display must not become another user's, nor open to the
        // group of its folder.
        const bool carried =
            !target_->file.is_open() || platform::carry_attributes(target_->file, temporary_file_);
        const bool owned = platform::give_owner(temporary_file_, *target_->existing);
        in_place_ = target_->file.is_open() && (!carried || !owned);
        if (!platform::take_over(temporary_file_, *target_->existing)) {
            note_failure();
            discard_keeping_errno();
            return false;
        }
    }
    sink_.file = &temporary_file_;
    writer_.emplace(sink_);
    return true;
}

bool ReplacedFile::overwrite_start(std::span<const char> bytes) {
    if (!writer_ || !replacing()) return false;
    const bool done = writer_->flush() && platform::write_all_at(temporary_file_, bytes, 0);
    if (!done) {
        note_failure();
        broken_ = true;
    }
    return done;
}

bool ReplacedFile::commit() {
    if (!writer_ || !target_) return false;
    errno = 0;
    bool written = writer_->flush() && !broken_;
    if (!written) note_failure();
    writer_.reset();
    sink_.file = nullptr;
    if (target_->way == platform::Output::Way::in_place) {
        const bool closed = target_->file.close();
        if (!closed) note_failure();
        target_.reset();
        return closed && written;
    }
    // On the disk before the rename: after a power cut the name holds the
    // old file or the whole new one, never an empty one.
    if (written && !platform::sync(temporary_file_)) {
        note_failure();
        written = false;
    }
    if (!temporary_file_.close()) {
        note_failure();
        written = false;
    }
    if (!written) {
        discard();
        return false;
    }
    platform::Renamed renamed = platform::Renamed::failed;
    {
        const platform::HeldSignals held;
        // A file read to make the new one must still be as it was read, or
        // the change made meanwhile would be lost.
        if (!still_as_read()) {
            errno = platform::changed_meanwhile;
            note_failure();
            discard();
            return false;
        }
        renamed = in_place_ ? platform::Renamed::busy : platform::rename_over(*target_, temporary_);
        if (renamed == platform::Renamed::done) {
            if (target_->existing) names_left_behind_ = target_->existing->links - 1;
            keep_if_interrupted(std::exchange(temporary_slot_, -1));
            keep_if_interrupted(std::exchange(created_slot_, -1));
            temporary_.clear();
            target_->created = false;
        }
    }
    if (renamed == platform::Renamed::busy) {
        written = overwrite_old_file();
    } else if (renamed == platform::Renamed::done) {
        // The rename itself on the disk. Should this fail the new file is in
        // place all the same, but the run cannot vouch for it.
        written = platform::sync_folder(target_->folder);
    } else {
        written = false;
    }
    if (!written) note_failure();
    discard();
    return written;
}

// For a file that cannot be renamed over, such as one mounted at its name:
// the finished content is copied into it, so the window in which a reader
// could see a mixture is one copy long.
bool ReplacedFile::overwrite_old_file() {
    platform::Handle& old_file = target_->file;
    const platform::Handle finished = platform::open_in(target_->folder, temporary_);
    if (!old_file.is_open() || !finished.is_open()) return false;
    const std::optional<std::uint64_t> size = platform::size_of(finished);
    // The space first, so a full disk stops the copy before it begins.
    if (!size || !platform::reserve(old_file, *size)) return false;
    // A stopped run must not leave the file half copied.
    const platform::HeldSignals held;
    std::array<char, 16384> buffer{};
    std::uint64_t done = 0;
    while (done < *size) {
        const std::optional<std::size_t> got = platform::read_at(finished, buffer, done);
        if (!got || *got == 0) return false;
        if (!platform::write_all_at(old_file, std::span<const char>(buffer.data(), *got), done)) return false;
        done += *got;
    }
    return platform::resize(old_file, *size) && platform::sync(old_file) && old_file.close();
}

void ReplacedFile::discard_keeping_errno() noexcept {
    const int error = errno;
    discard();
    errno = error;
}

void ReplacedFile::discard() noexcept {
    if (!target_ && !temporary_file_.is_open() && temporary_slot_ < 0 && created_slot_ < 0) return;
    // The files go before their slots, and the slots before the folder
    // their handler would name.
    const platform::HeldSignals held;
    writer_.reset();
    sink_.file = nullptr;
    (void)temporary_file_.close();
    if (target_) {
        (void)target_->file.close();
        if (!temporary_.empty()) platform::remove_in(target_->folder, temporary_);
        if (target_->created) platform::remove_in(target_->folder, target_->name);
        target_.reset();
    }
    temporary_.clear();
    keep_if_interrupted(std::exchange(temporary_slot_, -1));
    keep_if_interrupted(std::exchange(created_slot_, -1));
}

}  // namespace wug
