/*
 * Turns a CLI11 parse into a plain result: text for standard output or standard error, and an exit
 * status. CLI11 reports help, version and bad options alike by throwing, so the catch clauses sort
 * them. Nothing is printed here; the caller gets the texts in the returned value.
 */
#include "io/command_line.h"

#include <vector>

#include "io/console.h"

namespace wug {

namespace {

// CLI11's words for an unknown option, put the way other tools put it.
std::string usage_message(const CLI::ParseError& error) {
    std::string what = error.what();
    for (const std::string_view lead :
         {"The following argument was not expected: ", "The following arguments were not expected: "}) {
        // "The following argument was not expected: --foo" becomes "--foo: unknown option"; any
        // other message passes through unchanged.
        if (what.rfind(lead, 0) == 0) return what.substr(lead.size()) + ": unknown option";
    }
    return what;
}

}  // namespace

CommandLine parse_command_line(CLI::App& app, std::span<const std::string_view> args,
                               std::string_view program) {
    // CLI11 takes the arguments last first, without the program's name.
    std::vector<std::string> reversed;
    // Stopping at i > 1 skips args[0] and also copes with an empty span.
    for (std::size_t i = args.size(); i > 1; --i) reversed.emplace_back(args[i - 1]);
    CommandLine line;
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        line.out = app.help();
        line.status = exit_status::success;
    } catch (const CLI::CallForAllHelp&) {
        line.out = app.help();
        line.status = exit_status::success;
    } catch (const CLI::CallForVersion& version) {
        line.out = std::string(version.what()) + "\n";
        // The help and version exceptions derive from ParseError, so their clauses must stay ahead
        // of the next one, or they would end as usage errors.
        line.status = exit_status::success;
    } catch (const CLI::ParseError& error) {
        const std::string name(program);
        line.err = name + ": " + usage_message(error) + "\nTry '" + name + " --help' for more information.\n";
        line.status = exit_status::usage;
    }
    return line;
}

}  // namespace wug
