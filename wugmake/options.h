#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "datafile/entries.h"
#include "wugmake/convert.h"

namespace wug::wugmake {

struct Options {
    std::optional<Format> from;  // none: decided for each input
    Layout layout = Layout::multi_line;
    TextRules rules;
    bool leave_out_tall = false;  // entries taller than a caller's screen
    std::string output;           // empty: standard output
    std::vector<std::string> inputs;
};

// The command line read, or what to print instead of a run: the help or the
// version (status 0, on standard output) or a usage error (status 2, on
// standard error).
struct Parsed {
    std::optional<Options> options;
    int status = 0;
    std::string out;
    std::string err;
};

[[nodiscard]] Parsed parse_options(std::span<const std::string_view> args);

}  // namespace wug::wugmake
