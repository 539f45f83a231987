#include <windows.h>

#include "wugview/terminal.h"

#ifndef ENABLE_VIRTUAL_TERMINAL_PROCESSING
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x0004
#endif

namespace wug::wugview {

ConsoleSetup::ConsoleSetup() {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    // Only a console has a mode; a file or pipe gets the same bytes as ever.
    if (out == INVALID_HANDLE_VALUE || out == nullptr || GetConsoleMode(out, &mode) == 0) return;
    mode_ = mode;
    code_page_ = GetConsoleOutputCP();
    changed_ = true;
    // Should either fail (a console from before Windows 10), the text still
    // comes through, only with its escape sequences shown.
    (void)SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    (void)SetConsoleOutputCP(CP_UTF8);
}

ConsoleSetup::~ConsoleSetup() {
    if (!changed_) return;
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    (void)SetConsoleMode(out, static_cast<DWORD>(mode_));
    (void)SetConsoleOutputCP(code_page_);
}

}  // namespace wug::wugview
