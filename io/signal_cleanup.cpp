#include "io/signal_cleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <exception>

#include "io/system.h"

namespace wug {

namespace {

// A handler may touch nothing but these: fixed buffers and atomic flags.
constexpr std::size_t name_capacity = 4096;  // longer than any path the system takes
struct Slot {
    volatile std::sig_atomic_t armed = 0;
    int folder = -1;
    std::array<char, name_capacity> name{};
};
// A temporary file and a file made through a link, for a few files at once.
std::array<Slot, 8> slots{};

extern "C" void remove_and_end(int signal_number) {
    for (Slot& slot : slots) {
        if (slot.armed != 0) platform::remove_in_handler(slot.folder, slot.name.data());
    }
    platform::end_as_signalled(signal_number);
}

}  // namespace

void prepare_signal_cleanup() noexcept {
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Held once for all of them, rather than once a signal.
    const platform::HeldSignals held;
    for (const int signal_number : platform::stopping_signals()) {
        platform::handle_unless_ignored(signal_number, remove_and_end);
    }
    fail_writes_past_size_limit();
}

int remove_if_interrupted(const platform::Folder& folder, const std::string& name) noexcept {
    // Held open, the folder is named by its handle; otherwise the handler
    // needs the whole path.
    std::string path;
    try {
        path = folder.handle.is_open() ? name : (folder.path / name).string();
    } catch (const std::exception&) {
        return -1;
    }
    if (path.size() >= name_capacity) return -1;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        if (slot.armed != 0) continue;
        slot.folder = folder.handle.is_open() ? folder.handle.get() : -1;
        std::memcpy(slot.name.data(), path.c_str(), path.size() + 1);
        // The name is whole before a handler may read it.
        std::atomic_signal_fence(std::memory_order_seq_cst);
        slot.armed = 1;
        return static_cast<int>(i);
    }
    return -1;
}

void keep_if_interrupted(int slot) noexcept {
    if (slot < 0 || static_cast<std::size_t>(slot) >= slots.size()) return;
    slots[static_cast<std::size_t>(slot)].armed = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

}  // namespace wug
