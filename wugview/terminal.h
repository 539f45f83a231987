#pragma once

#include <ctime>
#include <optional>

namespace wug::wugview {

// While it lives, a console that standard output is gets our ANSI text and
// UTF-8 as they are: on Windows that takes virtual-terminal processing and
// the UTF-8 code page, both put back as they were at the end. Elsewhere a
// terminal needs nothing.
class ConsoleSetup {
  public:
    ConsoleSetup();
    ~ConsoleSetup();
    ConsoleSetup(const ConsoleSetup&) = delete;
    ConsoleSetup& operator=(const ConsoleSetup&) = delete;

  private:
    // The console's own, to be put back; nothing where nothing was changed.
    struct Saved {
        unsigned long mode = 0;
        unsigned code_page = 0;
    };
    std::optional<Saved> saved_;
};

// `now` as local time and as UTC, from the C library's calls that keep no
// state of their own; false when either cannot say.
[[nodiscard]] bool local_and_utc(std::time_t now, std::tm& local, std::tm& utc) noexcept;

}  // namespace wug::wugview
