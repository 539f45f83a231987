#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"

namespace wug::wugcheck {

enum class Severity : std::uint8_t { error, warning, note };

// Standard output: findings in the form compilers and editors use,
// `FILE:LINE: error: TEXT`, one a line, and the summary lines between them.
// A file's findings come in the order of their lines, those of one line in
// the order they were found, however late a finding about a line is known
// (a WUG's rows only at its end). Lines end in LF alone, for terminals and
// editors on every platform.
class Report {
  public:
    explicit Report(ByteSink& out) : out_(out) {}
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The file the findings after this are about, named as on the command line.
    void file(std::string_view name);
    void add(std::uint64_t line, Severity severity, std::string_view text);
    void summary(std::string_view text);

    // Of the current file.
    [[nodiscard]] std::uint64_t errors() const noexcept { return errors_; }
    [[nodiscard]] std::uint64_t warnings() const noexcept { return warnings_; }
    [[nodiscard]] const std::string& name() const noexcept { return name_; }

    // Hands everything to standard output; false once anything failed.
    bool flush();

  private:
    struct Finding {
        std::uint64_t line;
        std::string text;  // all but the file's name and line
    };
    // The findings held so far, in line order, to the buffer.
    void put_findings();
    void drain_if_large();
    void write_buffer();

    ByteSink& out_;
    std::string buffer_;
    std::vector<Finding> findings_;
    std::string name_;
    std::uint64_t errors_ = 0;
    std::uint64_t warnings_ = 0;
    bool failed_ = false;
};

// A file's text as a message quotes it: in double quotes, control bytes as
// ^A, ^M and the like, CP437 as UTF-8, and cut short after `limit` bytes.
[[nodiscard]] std::string quoted(std::string_view bytes, std::size_t limit = 40);

// "1 WUG", "3 WUGs"; "WUG 4", "WUGs 4 and 5", "WUGs 4 to 9".
[[nodiscard]] std::string wugs(std::uint64_t count);
[[nodiscard]] std::string wug_range(std::uint64_t first, std::uint64_t last);

}  // namespace wug::wugcheck
