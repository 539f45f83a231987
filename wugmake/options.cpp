#include "wugmake/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>

#include "io/command_line.h"
#include "io/console.h"
#include "wug/version.h"

namespace wug::make {

Parsed parse_options(std::span<const std::string_view> args) {
    CLI::App app{
        "Makes a datafile for vornwug from quote collections: entries separated by lines holding only %, "
        "one entry a line, or paragraphs. The datafile goes to standard output unless -o names a file.",
        "wugmake"};
    app.set_version_flag("--version", std::string("wugmake ") + WUG_VERSION);
    // On Windows CLI11 would take /NAME for an option, and so an input
    // named /sbbs/quotes.txt for an unknown one.
    app.allow_windows_style_options(false);

    Options options;
    const std::map<std::string, Format> formats{
        {"percent", Format::percent}, {"lines", Format::lines}, {"paragraphs", Format::paragraphs}};
    const std::map<std::string, Encoding> encodings{{"utf-8", Encoding::utf8}, {"cp437", Encoding::cp437}};
    std::string from;
    std::string encoding = "utf-8";
    int type = 2;
    app.add_option("--from", from,
                   "How the entries are divided; by default percent for an input with a line holding only %, "
                   "lines for any other")
        ->option_text("percent|lines|paragraphs")
        ->check(CLI::IsMember({"percent", "lines", "paragraphs"}));
    app.add_option("--type", type, "Datafile type: 1 single-line, 2 multi-line (the default)")
        ->option_text("1|2")
        ->check(CLI::Range(1, 2));
    app.add_option("--width", options.rules.columns, "Visible columns a line may take, 2 to 79 (the default)")
        ->option_text("N")
        ->check(CLI::Range(2, 79));
    app.add_option("--encoding", encoding, "What the inputs are written in; utf-8 is converted to CP437")
        ->option_text("utf-8|cp437")
        ->check(CLI::IsMember({"utf-8", "cp437"}));
    app.add_option("-o,--output", options.output,
                   "Write the datafile here, replacing it in one step; - is standard output")
        ->option_text("OUTPUT");
    app.add_option("FILE", options.inputs, "Quote collections, read in order; none or - is standard input")
        ->option_text("...");

    Parsed parsed;
    CommandLine line = parse_command_line(app, args, "wugmake");
    if (line.status) {
        parsed.status = *line.status;
        parsed.out = std::move(line.out);
        parsed.err = std::move(line.err);
        return parsed;
    }
    if (options.output == "-") options.output.clear();  // standard output, as for the inputs
    if (!from.empty()) options.from = formats.at(from);
    options.rules.encoding = encodings.at(encoding);
    options.layout = type == 1 ? Layout::single_line : Layout::multi_line;
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace wug::make
