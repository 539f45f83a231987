#pragma once

#include <string>
#include <string_view>

#include "io/byte_stream.h"

namespace wug {

// DOS text: every LF is stored as CR LF, every other byte as it is, and
// nothing is added at the end, on every platform alike. A failure is remembered, so a caller may
// write a whole section and look once.
class TextWriter {
  public:
    explicit TextWriter(ByteSink& sink);
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void write(std::string_view text);
    // Hands everything buffered to the sink and flushes it.
    bool flush();
    [[nodiscard]] bool failed() const noexcept { return failed_; }

  private:
    static constexpr std::size_t buffer_limit = std::size_t{32} * 1024;
    void drain();

    ByteSink& sink_;
    std::string buffer_;
    bool failed_ = false;
};

}  // namespace wug
