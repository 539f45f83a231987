#include "io/replaced_file.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <random>

#include "io/platform.h"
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

struct ReplacedFile::Files {
    std::optional<platform::Output> target;
    platform::Handle temporary_file;
    std::optional<platform::FileState> as_read;
};

ReplacedFile::ReplacedFile(std::string program)
    : program_(std::move(program)), files_(std::make_unique<Files>()) {}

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
    files_->as_read.reset();
    names_left_behind_ = 0;
    error_ = 0;
    sink_.error = 0;
    // Only what fails from here on is the reason.
    errno = 0;
    // Before any file of ours exists, so none can outlive a stopped run.
    prepare_signal_cleanup();
}

struct HeldFile::Held {
    platform::Handle file;
    bool writable = false;
    std::optional<platform::FileState> state;  // when it was held
    std::string own_name;
};

HeldFile::HeldFile(const std::string& name) : held_(std::make_unique<Held>()) {
    held_->own_name = name;
    held_->file = platform::open_to_update(name, held_->writable);
    if (!held_->file.is_open()) return;
    held_->state = platform::state_of(held_->file);
    held_->own_name = platform::name_of_open(held_->file, name);
}

HeldFile::HeldFile(HeldFile&& other) noexcept = default;
HeldFile& HeldFile::operator=(HeldFile&& other) noexcept = default;
HeldFile::~HeldFile() = default;

bool HeldFile::is_open() const noexcept { return held_ && held_->file.is_open(); }
bool HeldFile::writable() const noexcept { return held_ && held_->writable; }
bool HeldFile::known() const noexcept { return held_ && held_->state.has_value(); }
bool HeldFile::regular() const noexcept { return held_ && held_->state && held_->state->regular; }
const std::string& HeldFile::own_name() const noexcept {
    static const std::string moved_from;
    return held_ ? held_->own_name : moved_from;
}

bool ReplacedFile::open_existing(const std::string& name, HeldFile held) {
    reset();
    if (!held.known()) {
        errno = EINVAL;
        note_failure();
        return false;
    }
    const platform::FileState as_read = *held.held_->state;
    files_->target = platform::output_for(name, std::move(held.held_->file));
    if (!files_->target) {
        changed_ = errno == platform::changed_meanwhile;
        note_failure();
        return false;
    }
    files_->as_read = as_read;
    if (!still_as_read()) {
        errno = platform::changed_meanwhile;
        note_failure();
        discard_keeping_errno();
        return false;
    }
    return start_temporary();
}

std::optional<std::size_t> ReplacedFile::read_old(std::span<char> into, std::uint64_t offset) const noexcept {
    if (!files_->target || !files_->target->file.is_open()) {
        errno = EBADF;
        return std::nullopt;
    }
    return platform::read_at(files_->target->file, into, offset);
}

bool ReplacedFile::still_as_read() {
    if (!files_->as_read) return true;
    const std::optional<platform::FileState> now =
        platform::state_in(files_->target->folder, files_->target->name);
    changed_ = !now || *now != *files_->as_read;
    return !changed_;
}

bool ReplacedFile::open(const std::string& name) {
    reset();
    {
        const platform::HeldSignals held;
        files_->target = platform::open_output(name);
        if (files_->target && files_->target->created)
            created_slot_ = remove_if_interrupted(files_->target->folder, files_->target->name);
    }
    if (!files_->target) {
        note_failure();
        return false;
    }

    if (files_->target->way == platform::Output::Way::in_place) {
        sink_.file = &files_->target->file;
        writer_.emplace(sink_);
        return true;
    }
    return start_temporary();
}

bool ReplacedFile::start_temporary() {
    constexpr int attempts = 16;
    int error = 0;
    for (int attempt = 0; attempt < attempts && !files_->temporary_file.is_open(); ++attempt) {
        std::string candidate = "." + program_ + "-" + unique_suffix() + ".tmp";
        // Armed before the file exists, with the signals held until it does:
        // a signal at any moment finds the file either absent or armed.
        const platform::HeldSignals held;
        const int slot = remove_if_interrupted(files_->target->folder, candidate);
        if (slot < 0) break;
        files_->temporary_file =
            platform::create_in(files_->target->folder, candidate, files_->target->existing.has_value());
        if (files_->temporary_file.is_open()) {
            temporary_ = std::move(candidate);
            temporary_slot_ = slot;
        } else {
            error = errno;
            keep_if_interrupted(slot);
        }
    }
    if (!files_->temporary_file.is_open()) errno = error;
    if (!files_->temporary_file.is_open()) {
        note_failure();
        discard_keeping_errno();
        return false;
    }
    if (files_->target->existing) {
        // Attributes, owner and group before the permission bits, which may
        // take away the right to set them. What cannot be carried over is
        // kept by writing the old file in place, as for a file mounted at its
        // name: a display must not become another user's, nor open to the
        // group of its folder.
        const bool carried = !files_->target->file.is_open() ||
                             platform::carry_attributes(files_->target->file, files_->temporary_file);
        const bool owned = platform::give_owner(files_->temporary_file, *files_->target->existing);
        in_place_ = files_->target->file.is_open() && (!carried || !owned);
        if (!platform::take_over(files_->temporary_file, *files_->target->existing)) {
            note_failure();
            discard_keeping_errno();
            return false;
        }
    }
    sink_.file = &files_->temporary_file;
    writer_.emplace(sink_);
    return true;
}

bool ReplacedFile::overwrite_start(std::span<const char> bytes) {
    if (!writer_ || !replacing()) return false;
    const bool done = writer_->flush() && platform::write_all_at(files_->temporary_file, bytes, 0);
    if (!done) {
        note_failure();
        broken_ = true;
    }
    return done;
}

bool ReplacedFile::commit() {
    if (!writer_ || !files_->target) return false;
    errno = 0;
    bool written = writer_->flush() && !broken_;
    if (!written) note_failure();
    writer_.reset();
    sink_.file = nullptr;
    if (files_->target->way == platform::Output::Way::in_place) {
        const bool closed = files_->target->file.close();
        if (!closed) note_failure();
        files_->target.reset();
        return closed && written;
    }
    // On the disk before the rename: after a power cut the name holds the
    // old file or the whole new one, never an empty one.
    if (written && !platform::sync(files_->temporary_file)) {
        note_failure();
        written = false;
    }
    if (!files_->temporary_file.close()) {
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
        renamed = in_place_ ? platform::Renamed::busy : platform::rename_over(*files_->target, temporary_);
        if (renamed == platform::Renamed::done) {
            if (files_->target->existing) names_left_behind_ = files_->target->existing->links - 1;
            keep_if_interrupted(std::exchange(temporary_slot_, -1));
            keep_if_interrupted(std::exchange(created_slot_, -1));
            temporary_.clear();
            files_->target->created = false;
        }
    }
    if (renamed == platform::Renamed::busy) {
        written = overwrite_old_file();
    } else if (renamed == platform::Renamed::done) {
        // The rename itself on the disk. Should this fail the new file is in
        // place all the same, but the run cannot vouch for it.
        written = platform::sync_folder(files_->target->folder);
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
    platform::Handle& old_file = files_->target->file;
    const platform::Handle finished = platform::open_in(files_->target->folder, temporary_);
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
    if (!files_->target && !files_->temporary_file.is_open() && temporary_slot_ < 0 && created_slot_ < 0)
        return;
    // The files go before their slots, and the slots before the folder
    // their handler would name.
    const platform::HeldSignals held;
    writer_.reset();
    sink_.file = nullptr;
    (void)files_->temporary_file.close();
    if (files_->target) {
        (void)files_->target->file.close();
        if (!temporary_.empty()) platform::remove_in(files_->target->folder, temporary_);
        if (files_->target->created) platform::remove_in(files_->target->folder, files_->target->name);
        files_->target.reset();
    }
    temporary_.clear();
    keep_if_interrupted(std::exchange(temporary_slot_, -1));
    keep_if_interrupted(std::exchange(created_slot_, -1));
}

}  // namespace wug
