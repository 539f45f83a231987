#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "io/byte_stream.h"
#include "wugmake/texts.h"

namespace wug::wugmake {

// Messages for the sysop on standard error, one a line, each starting with
// the program's name. Lines end in LF alone: this is for a terminal, not a
// BBS.
class Reporter {
  public:
    explicit Reporter(ByteSink& err) : err_(err) {}

    void note(std::string_view text) {
        std::string message(texts::program);
        message += ": ";
        message += text;
        message += '\n';
        if (!err_.write(message)) failed_ = true;
    }
    void error(std::string_view text) {
        ++errors_;
        note(text);
    }
    [[nodiscard]] std::size_t errors() const noexcept { return errors_; }
    // False once standard error failed to take a message.
    bool flush() {
        if (!err_.flush()) failed_ = true;
        return !failed_;
    }

  private:
    ByteSink& err_;
    std::size_t errors_ = 0;
    bool failed_ = false;
};

}  // namespace wug::wugmake
