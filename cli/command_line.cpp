#include "cli/command_line.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "cli/console.h"

namespace wug {

namespace {

// CLI11's words for an unknown option, put the way other tools put it.
// CLI11 quotes the values it refuses, so its words are shown as a name is.
std::string usage_message(const CLI::ParseError& error) {
    std::string what = error.what();
    for (const std::string_view lead :
         {"The following argument was not expected: ", "The following arguments were not expected: "}) {
        if (what.rfind(lead, 0) == 0) return shown_name(what.substr(lead.size())) + ": unknown option";
    }
    return shown_name(what);
}

// The columns a help may fill.
constexpr std::size_t help_width = 79;

// `text` with its words in lines of at most `width` columns, a longer word
// on a line of its own; its own line ends stay.
std::string wrapped(std::string_view text, std::size_t width) {
    std::string out;
    std::size_t column = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '\n' || text[at] == ' ') {
            if (text[at] == '\n') {
                out += '\n';
                column = 0;
            }
            ++at;
            continue;
        }
        const std::size_t end = std::min(text.find_first_of(" \n", at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (column != 0 && column + 1 + word.size() > width) {
            out += '\n';
            column = 0;
        } else if (column != 0) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        at = end;
    }
    return out;
}

// CLI11's help without its notation: the metavariable alone, "FILE..." for
// files, and texts wrapped to the terminal.
class PlainHelp final : public CLI::Formatter {
  public:
    PlainHelp() { label("Positionals", "Arguments"); }

    std::string make_description(const CLI::App* app) const override {
        const std::string& text = app->get_description();
        return text.empty() ? std::string() : wrapped(text, help_width) + "\n";
    }

    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_positional()) {
            return option->get_expected_max() > 1 ? "..." : "";
        }
        if (!option->get_option_text().empty()) return " " + option->get_option_text();
        if (option->get_type_size() == 0 || option->get_type_name().empty()) return "";
        return " " + option->get_type_name();
    }

    std::string make_option_desc(const CLI::Option* option) const override {
        return wrapped(option->get_description(), help_width - get_column_width());
    }
};

}  // namespace

void use_plain_help(CLI::App& app, std::string examples) {
    app.formatter(std::make_shared<PlainHelp>());
    if (CLI::Option* help = app.get_help_ptr()) help->description("Show this help and exit.");
    if (CLI::Option* version = app.get_version_ptr()) version->description("Show the version and exit.");
    app.footer(std::move(examples));
}

CommandLine parse_command_line(CLI::App& app, std::span<const std::string_view> args,
                               std::string_view program) {
    // CLI11 takes the arguments last first, without the program's name.
    std::vector<std::string> reversed;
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
        line.status = exit_status::success;
    } catch (const CLI::ParseError& error) {
        const std::string name(program);
        line.err = name + ": " + usage_message(error) + "\nTry '" + name + " --help' for more information.\n";
        line.status = exit_status::usage;
    }
    return line;
}

}  // namespace wug
