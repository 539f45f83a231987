/*
 * Turns the command line into Options, or into the status and text to give instead of a run. CLI11
 * is handed references to locals and to fields of `options`, which parse_command_line() fills.
 * Words and numbers that stand for an enum wait in locals and are mapped once the parse has
 * succeeded.
 */
#include "wugmake/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>

#include "cli/command_line.h"
#include "cli/console.h"
#include "wug/version.h"
#include "wugmake/texts.h"

namespace wug::wugmake {

Parsed parse_options(std::span<const std::string_view> args) {
    const std::string program(texts::program);
    CLI::App app{std::string(texts::description), program};
    app.set_version_flag("--version", program + " " + WUG_VERSION);
    // On Windows CLI11 would take /NAME for an option, and so an input
    // named /sbbs/quotes.txt for an unknown one.
    app.allow_windows_style_options(false);

    Options options;
    // The keys must match the IsMember lists below: a word allowed there but lacking here would
    // make at() throw.
    const std::map<std::string, Format> formats{{"percent", Format::percent},
                                                {"lines", Format::lines},
                                                {"paragraphs", Format::paragraphs},
                                                {"datafile", Format::datafile}};
    const std::map<std::string, Encoding> encodings{{"utf-8", Encoding::utf8}, {"cp437", Encoding::cp437}};
    std::string from;
    std::string encoding = "utf-8";
    int type = 2;
    app.add_option("--from", from, std::string(texts::from_help))
        ->option_text("FORMAT")
        ->check(CLI::IsMember({"percent", "lines", "paragraphs", "datafile"}));
    app.add_option("--type", type, std::string(texts::type_help))
        ->option_text("TYPE")
        ->check(CLI::Range(1, 2));
    app.add_option("--width", options.rules.columns, std::string(texts::width_help))
        ->option_text("N")
        ->check(CLI::Range(2, 79));
    app.add_option("--encoding", encoding, std::string(texts::encoding_help))
        ->option_text("ENCODING")
        ->check(CLI::IsMember({"utf-8", "cp437"}));
    app.add_flag("--leave-out-tall", options.leave_out_tall, std::string(texts::leave_out_tall_help));
    app.add_option("-o,--output", options.output, std::string(texts::output_help))->option_text("OUTPUT");
    app.add_option("FILE", options.inputs, std::string(texts::inputs_help))->option_text("FILE");

    use_plain_help(app, std::string(texts::examples));

    Parsed parsed;
    CommandLine line = parse_command_line(app, args, program);
    // With a status set, parsed.options stays empty, and `from` and `encoding` are not looked up,
    // as they may hold nothing the checks have passed.
    if (line.status) {
        parsed.status = *line.status;
        parsed.out = std::move(line.out);
        parsed.err = std::move(line.err);
        return parsed;
    }
    if (options.output == "-") options.output.clear();  // standard output, as for the inputs
    // Without --from the optional stays empty, which is how a run knows that no format was asked
    // for.
    if (!from.empty()) options.from = formats.at(from);
    options.rules.encoding = encodings.at(encoding);
    // The range check lets only 1 and 2 through, so anything but 1 is 2, the default.
    options.layout = type == 1 ? Layout::single_line : Layout::multi_line;
    // Moved last: `app` refers to the fields of `options` until the parse is over.
    parsed.options = std::move(options);
    return parsed;
}

}  // namespace wug::wugmake
