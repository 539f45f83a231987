#include "io/signal_cleanup.h"

#include <array>
#include <csignal>
#include <cstring>

#include "io/platform.h"

namespace wug {

namespace {

// A handler may touch nothing but these: a fixed buffer and an atomic flag.
std::array<char, 4096> doomed{};
volatile std::sig_atomic_t armed = 0;

extern "C" void remove_and_end(int signal_number) {
    if (armed != 0) platform::remove_in_handler(doomed.data());
    platform::end_as_signalled(signal_number);
}

void install_handlers() noexcept {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal_number : platform::stopping_signals()) {
        platform::handle_unless_ignored(signal_number, remove_and_end);
    }
}

}  // namespace

void remove_if_interrupted(const std::string& path) noexcept {
    armed = 0;
    if (path.size() >= doomed.size()) return;  // longer than any path the system takes
    std::memcpy(doomed.data(), path.c_str(), path.size() + 1);
    install_handlers();
    armed = 1;
}

void keep_if_interrupted() noexcept { armed = 0; }

}  // namespace wug
