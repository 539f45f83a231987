#include "wugcheck/wugcheck.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "display/rows.h"
#include "io/replaced_file.h"
#include "io/system.h"
#include "wug/version.h"
#include "wugcheck/datafile_check.h"
#include "wugcheck/fix_count.h"
#include "wugcheck/report.h"
#include "wugcheck/screen.h"
#include "wugcheck/text_check.h"
#include "wugcheck/texts.h"

namespace wug {

namespace {

using exit_status::failure;
using exit_status::success;
using exit_status::usage;

namespace fs = std::filesystem;

// The most WUGs vornwug can draw from: the count 32768 is read as -32768.
constexpr std::uint64_t most_wugs = 32768;

// The parser fills these fields through references and `Run` keeps a reference to the whole, so
// the object has to outlive both.
struct Options {
    std::string type;  // empty: decided from each file
    bool fix_count = false;
    bool quiet = false;
    std::vector<std::string> files;
};

// `display_text` is a .wug file whose name begins with neither word: it is checked by the header's
// rules, but its summary says "header or footer".
enum class Kind : std::uint8_t { datafile, header, footer, display_text };

std::string lower(std::string text) {
    // The cast to unsigned char matters: `std::tolower` is undefined for a negative value, which a
    // plain char above 0x7F can be.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// *.dat is a datafile, *.wug a header or footer; with --type, anything
// else is a datafile too.
std::optional<Kind> kind_of(const std::string& name, bool typed) {
    const fs::path path(name);
    const std::string extension = lower(path.extension().string());
    // Tested before `typed`, so --type never turns a .wug file into a datafile. Only the start of
    // the stem counts, in either case: Footer2.WUG gives "footer2" and is a footer, while
    // myfooter.wug is `display_text`.
    if (extension == ".wug") {
        const std::string stem = lower(path.stem().string());
        if (stem.rfind("footer", 0) == 0) return Kind::footer;
        if (stem.rfind("header", 0) == 0) return Kind::header;
        return Kind::display_text;
    }
    if (extension == ".dat" || typed) return Kind::datafile;
    return std::nullopt;
}

// One run over the files named, in order: findings and summaries on
// standard output, files that cannot be read on standard error.
class Run {
  public:
    Run(const Options& options, ByteSink& out, ByteSink& err) : options_(options), report_(out), err_(err) {}

    int run() {
        for (const std::string& name : options_.files) {
            const std::optional<Kind> kind = kind_of(name, !options_.type.empty());
            std::error_code error;
            const fs::file_status status = fs::status(name, error);
            if (!error && fs::exists(status) && !fs::is_regular_file(status)) {
                cannot_check(name, "not a regular file");
            } else if (kind == Kind::datafile) {
                datafile(name);
            } else if (kind) {
                display_text(name, *kind);
            }
        }
        if (!report_.flush()) status_ = std::max(status_, failure);
        return status_;
    }

  private:
    // A file that is not there to be checked (not a regular file, or one
    // that cannot be read) is told on standard error, and ends the run with
    // the usage status, as a wrong name on the command line does.
    void cannot_check(const std::string& name, const std::string& why) {
        (void)report_.flush();
        report_failure(err_, "wugcheck", name, why);
        status_ = usage;
    }

    void datafile(const std::string& name) {
        report_.file(name);
        const std::unique_ptr<display::Surroundings> around = wugcheck::surroundings_for_datafile(name);
        std::optional<Layout> layout;
        if (!options_.type.empty()) layout = options_.type == "1" ? Layout::single_line : Layout::multi_line;
        // With --fix-count the file is held from here on, so that the count
        // put in is the one counted in the file it goes into.
        std::optional<HeldFile> held;
        if (options_.fix_count) held.emplace(name);
        const wugcheck::DatafileResult result =
            wugcheck::check_datafile(held ? held->own_name() : name, layout, *around, report_);
        if (result.error != 0) {
            cannot_check(name, std::strerror(result.error));
            return;
        }
        for (const display::Surroundings::Missing& missing : around->missing()) {
            report_.add(
                1, wugcheck::Severity::error,
                wugcheck::texts::missing_beside(missing.name, missing.header, std::strerror(missing.error),
                                                missing.error == ENOENT));
        }
        std::string says =
            result.token.is_number() ? wugcheck::count_as_written(result.token, result.count) : "";
        if (result.count_error) {
            if (const std::optional<std::string> fixed = fix(name, std::move(held), result)) {
                says = *fixed;
            } else {
                std::string error = *result.count_error;
                if (!options_.fix_count && mendable(result)) {
                    error += wugcheck::texts::fix_count_would(result.wugs, !result.token.is_number());
                }
                report_.add(result.count_line, wugcheck::Severity::error, error);
            }
        }
        if (report_.errors() != 0) status_ = std::max(status_, failure);
        if (options_.quiet) return;
        std::string summary =
            report_.name() + ": " + (result.layout == Layout::single_line ? "single-line" : "multi-line") +
            (result.guessed ? " (guessed)" : "") + ", " + wugcheck::wugs(result.wugs) + ", ";
        summary += says.empty() ? "no count line" : "the count line says " + says;
        report_.summary(summary);
    }

    // Whether --fix-count would put a count line right: not one that no
    // count could, nor one for a layout the file does not look like.
    static bool mendable(const wugcheck::DatafileResult& result) {
        return result.wugs != 0 && result.wugs <= most_wugs && !result.layout_doubtful && !result.mac &&
               !result.bom;
    }

    // Mends the count line when asked and able; returns what it says now.
    std::optional<std::string> fix(const std::string& name, std::optional<HeldFile> held,
                                   const wugcheck::DatafileResult& result) {
        if (!options_.fix_count || !held) return std::nullopt;
        std::optional<std::string> why;
        std::uint64_t names_left_behind = 0;
        if (result.wugs == 0) {
            why = "the file holds no WUGs";
        } else if (result.mac || result.bom) {
            why = result.mac ? "its lines end in CR alone" : "it begins with a UTF-8 byte order mark";
            why->append(", which a count does not mend");
        } else if (result.wugs > most_wugs) {
            why = "the file holds more WUGs than vornwug can draw from (" + std::to_string(most_wugs) + ")";
        } else {
            why = wugcheck::fix_count(name, std::move(*held), result, names_left_behind);
        }
        if (why) {
            (void)report_.flush();
            report_failure(err_, "wugcheck", name, "count line not changed: " + *why);
            return std::nullopt;
        }
        const bool inserted = !result.token.is_number();
        report_.add(inserted ? 1 : result.count_line, wugcheck::Severity::note,
                    inserted ? wugcheck::texts::count_inserted(result.wugs)
                             : wugcheck::texts::count_changed(
                                   wugcheck::count_as_written(result.token, result.count), result.wugs));
        if (names_left_behind != 0) {
            report_.add(inserted ? 1 : result.count_line, wugcheck::Severity::warning,
                        names_left_behind_warning(names_left_behind));
        }
        return std::to_string(result.wugs);
    }

    void display_text(const std::string& name, Kind kind) {
        report_.file(name);
        const wugcheck::Place place =
            kind == Kind::footer ? wugcheck::Place::footer : wugcheck::Place::header;
        const wugcheck::TextResult result = wugcheck::check_display_text(name, place, report_);
        if (!result.opened || result.error != 0) {
            cannot_check(name, std::strerror(result.error));
            return;
        }
        if (report_.errors() != 0) status_ = std::max(status_, failure);
        if (options_.quiet) return;
        const std::string role = kind == Kind::footer   ? "footer"
                                 : kind == Kind::header ? "header"
                                                        : "header or footer";
        report_.summary(report_.name() + ": " + role + ", " + wugcheck::texts::lines(result.lines));
    }

    const Options& options_;
    wugcheck::Report report_;
    ByteSink& err_;
    int status_ = success;
};

int run(std::span<const std::string_view> args, ByteSink& out, ByteSink& err) {
    Options options;
    CLI::App app{std::string(wugcheck::texts::description), "wugcheck"};
    app.add_option("-t,--type", options.type, std::string(wugcheck::texts::type_help))
        ->type_name("1|2")
        ->check(
            [](const std::string& type) {
                return type == "1" || type == "2" ? std::string()
                                                  : "1 (single-line) or 2 (multi-line), not " + type;
            },
            "");
    app.add_flag("--fix-count", options.fix_count, std::string(wugcheck::texts::fix_count_help));
    app.add_flag("-q,--quiet", options.quiet, std::string(wugcheck::texts::quiet_help));
    app.add_option("FILE", options.files, std::string(wugcheck::texts::files_help))->required();
    app.set_version_flag("--version", std::string("wugcheck ") + WUG_VERSION);
    use_plain_help(app, std::string(wugcheck::texts::examples));

    const CommandLine line = parse_command_line(app, args, "wugcheck");
    if (line.status) {
        write_text(out, line.out);
        write_text(err, line.err);
        return *line.status;
    }
    for (const std::string& name : options.files) {
        if (!kind_of(name, !options.type.empty())) {
            report_failure(
                err, "wugcheck", name,
                "not a datafile (*.dat) nor a header or footer (*.wug); give --type to check it as a "
                "datafile");
            return usage;
        }
    }
    // --fix-count rewrites the datafiles it names: a descriptor given to the
    // run (/dev/stdout, /dev/fd/3) is no file of its own to rewrite, and the
    // report may be going into the datafile itself.
    if (options.fix_count) {
        for (const std::string& name : options.files) {
            if (kind_of(name, !options.type.empty()) == Kind::datafile && names_descriptor(name)) {
                report_failure(
                    err, "wugcheck", name,
                    "--fix-count rewrites the file it is given, and this names a descriptor; give the "
                    "file's own name");
                return failure;
            }
        }
    }
    Run run(options, out, err);
    return run.run();
}

}  // namespace

int run_wugcheck(std::span<const std::string_view> args, ByteSink& out, ByteSink& err) {
    return run_reporting_memory(err, "wugcheck", [&] { return run(args, out, err); });
}

}  // namespace wug
