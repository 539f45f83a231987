#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "display/attributes.h"
#include "display/parser.h"
#include "display/screen.h"

namespace wug::wugview {

// The caller's screen a view shows.
inline constexpr std::size_t screen_columns = display::Terminal{}.columns;

enum class Mode { terminal, plain, html, ans };

// One way of showing display text. The parser's events go in; the bytes to
// write collect in output(), which the caller empties as it writes them.
class View : public display::Handler {
  public:
    [[nodiscard]] std::string& output() noexcept { return out_; }

    virtual void begin_document() {}
    virtual void end_document() {}
    virtual void begin_file() {}
    virtual void end_file() {}
    // A text from its start, on a screen as the BBS starts one (cleared,
    // light grey on black). The parser and its screen are reset by the
    // caller.
    virtual void begin_text() = 0;
    // The text is over: the terminal's own attributes again, on a line of
    // their own.
    virtual void end_text() = 0;
    // A line of our own (a heading, the mark of a clear screen) in UTF-8,
    // in the terminal's own colours, on a line of its own.
    virtual void plain_line(std::string_view utf8) = 0;

  protected:
    std::string out_;
};

// Ctrl-A l does not clear but is marked by this line.
[[nodiscard]] std::string_view clear_mark();

[[nodiscard]] std::unique_ptr<View> make_view(Mode mode, bool no_clear);

}  // namespace wug::wugview
