#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace wug {

// What reading a command line with CLI11 came to.
struct CommandLine {
    std::optional<int> status;  // set: the run ends here, with this status
    std::string out;            // the --help or --version text, for standard output
    std::string err;            // a usage error, for standard error
};

// Parses `args` (the program's name first) into `app`. --help and
// --version give their text and status 0; a usage error gives
// "PROGRAM: what" and a hint to --help, and status 2. Otherwise the run
// goes on with the options set.
[[nodiscard]] CommandLine parse_command_line(CLI::App& app, std::span<const std::string_view> args,
                                             std::string_view program);

// Gives `app` a help a person reads at a glance: each option with its
// metavariable alone (no "TEXT", "REQUIRED" or "Excludes:"), its text
// wrapped for an 80-column terminal, the help and version flags described
// as sentences, and `examples` as the last line. The version flag, when
// there is one, is set first.
void use_plain_help(CLI::App& app, std::string examples);

}  // namespace wug
