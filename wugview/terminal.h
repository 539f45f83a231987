#pragma once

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

#ifdef _WIN32
  private:
    unsigned long mode_ = 0;
    unsigned code_page_ = 0;
    bool changed_ = false;
#endif
};

}  // namespace wug::wugview
