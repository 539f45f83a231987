#include <signal.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

#include "datafile/platform.h"

namespace wug {

namespace {

std::array<char, 4096> doomed{};
volatile std::sig_atomic_t armed = 0;

extern "C" void remove_and_end(int signal_number) {
    // Nothing is left to do should these fail: the process is ending.
    if (armed != 0) (void)::unlink(doomed.data());
    (void)::signal(signal_number, SIG_DFL);
    (void)::raise(signal_number);
}

void install_handlers() noexcept {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (::sigaction(signal_number, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = remove_and_end;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal_number, &action, nullptr);
    }
}

}  // namespace

// POSIX streams have no text mode to turn off.
void set_binary_mode(std::FILE*) noexcept {}

bool may_write(const std::string& path) noexcept { return ::access(path.c_str(), W_OK) == 0; }

std::FILE* create_exclusive(const std::string& path) noexcept { return std::fopen(path.c_str(), "wbx"); }

void remove_if_interrupted(const std::string& path) noexcept {
    armed = 0;
    if (path.size() >= doomed.size()) return;  // longer than any path the system takes
    std::memcpy(doomed.data(), path.c_str(), path.size() + 1);
    install_handlers();
    armed = 1;
}

void keep_if_interrupted() noexcept { armed = 0; }

}  // namespace wug
