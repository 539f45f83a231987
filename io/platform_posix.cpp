#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include "io/platform.h"

namespace wug {

// POSIX streams have no text mode to turn off.
void set_binary_mode(std::FILE*) noexcept {}

bool may_write(const std::string& path) noexcept { return ::access(path.c_str(), W_OK) == 0; }

std::FILE* create_exclusive(const std::string& path) noexcept { return std::fopen(path.c_str(), "wbx"); }

namespace platform {

std::span<const int> stopping_signals() noexcept {
    static constexpr std::array<int, 3> signals = {SIGINT, SIGTERM, SIGHUP};
    return signals;
}

void handle_unless_ignored(int signal_number, SignalHandler handler) noexcept {
    struct sigaction previous {};
    if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) return;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Should this fail, the signal keeps its default action: the run is
    // still stopped, only its temporary file stays.
    (void)::sigaction(signal_number, &action, nullptr);
}

void remove_in_handler(const char* path) noexcept {
    // Nothing is left to do should this fail: the process is ending.
    (void)::unlink(path);
}

void end_as_signalled(int signal_number) noexcept {
    (void)::signal(signal_number, SIG_DFL);
    (void)::raise(signal_number);
}

}  // namespace platform

}  // namespace wug
