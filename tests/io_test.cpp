#include <gtest/gtest.h>

#include <csignal>

#include "io/platform.h"

namespace wug {
namespace {

extern "C" void ignore_signal(int) {}

// A job started with a signal ignored (as a shell starts background jobs)
// must keep it ignored on every platform; other signals get the handler.
TEST(Platform, LeavesIgnoredSignalsIgnored) {
    const int ignored = SIGINT;
    const int handled = SIGTERM;
    const auto ignored_before = std::signal(ignored, SIG_IGN);
    const auto handled_before = std::signal(handled, SIG_DFL);
    platform::handle_unless_ignored(ignored, ignore_signal);
    platform::handle_unless_ignored(handled, ignore_signal);
    EXPECT_EQ(std::signal(ignored, ignored_before), SIG_IGN);
    EXPECT_EQ(std::signal(handled, handled_before), &ignore_signal);
}

}  // namespace
}  // namespace wug
