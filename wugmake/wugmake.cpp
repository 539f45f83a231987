#include "wugmake/wugmake.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "io/console.h"
#include "io/memory_source.h"
#include "io/replaced_file.h"
#include "io/stdio_file.h"
#include "wugmake/convert.h"
#include "wugmake/datafile_writer.h"
#include "wugmake/options.h"
#include "wugmake/report.h"
#include "wugmake/texts.h"

namespace wug::wugmake {

namespace {

// Standard input read once to tell its format and then converted from the
// start: what the first reading took is kept and given again.
class RecordingSource final : public ByteSource {
  public:
    explicit RecordingSource(ByteSource& in) : in_(in) {}
    ReadResult read(std::span<char> into) override {
        const ReadResult got = in_.read(into);
        recorded_.append(into.data(), got.size);
        return got;
    }
    [[nodiscard]] const std::string& recorded() const noexcept { return recorded_; }

  private:
    ByteSource& in_;
    std::string recorded_;
};

Format detected(bool percent) { return percent ? Format::percent : Format::lines; }

// The inputs in order into one datafile, which is written only when every
// input was good and the messages reached standard error.
class Run {
  public:
    Run(const Options& options, ByteSource& in, ByteSink& out, ByteSink& err)
        : options_(options), in_(in), out_(out), report_(err) {}

    int run() {
        std::optional<ReplacedFile> file;
        ByteSink* stream = nullptr;
        if (!options_.output.empty()) {
            file.emplace(std::string(texts::program));
            if (!file->open(options_.output)) {
                report_.error(texts::cannot_be_created(options_.output));
                return finish(exit_status::failure);
            }
            // A device or FIFO is written in place and cannot go back to
            // fill in the count: the datafile is held for it.
            if (file->replacing()) stream = &file->bytes();
        }
        DatafileWriter writer(options_.layout, options_.rules.columns, report_, stream);
        Converter converter(options_.rules, writer, report_);
        std::vector<std::string> inputs = options_.inputs;
        if (inputs.empty()) inputs.emplace_back("-");
        for (const std::string& name : inputs) {
            if (name == "-") {
                convert_standard_input(converter);
            } else {
                convert_file(converter, name);
            }
        }
        writer.finish();
        if (report_.errors() == 0 && writer.entries() == 0) report_.error(texts::no_entries);
        if (report_.errors() > 0) {
            report_.note(texts::nothing_written);
            return finish(exit_status::failure);
        }

        // The summary goes out before the datafile is put in place: when
        // nobody can read the messages, the run fails and writes nothing.
        const Figures& figures = converter.figures();
        report_.note(texts::summary(figures.entries, figures.empty, writer.entries(), figures.lines_wrapped,
                                    figures.replaced));
        if (!report_.flush()) return exit_status::failure;

        bool written = false;
        if (stream != nullptr) {
            written = writer.written() && file->overwrite_start(writer.count_field()) && file->commit();
        } else if (file) {
            written = file->bytes().write(writer.held_datafile()) && file->commit();
        } else {
            written = out_.write(writer.held_datafile()) && out_.flush();
        }
        if (!written) {
            report_.error(texts::cannot_be_written(options_.output.empty() ? texts::standard_output_name
                                                                           : options_.output));
            return finish(exit_status::failure);
        }
        return exit_status::success;
    }

  private:
    // Standard error not taking the messages fails the run, as the console
    // does for the other programs.
    int finish(int status) { return report_.flush() ? status : exit_status::failure; }

    void convert_file(Converter& converter, const std::string& name) {
        std::error_code ignored;
        if (!options_.from && std::filesystem::is_regular_file(name, ignored)) {
            // Read once to find a % line, then again to convert.
            StdioFile probe = open(name);
            if (!probe.is_open()) return;
            const Format format = detected(has_percent_lines(probe, options_.rules.encoding));
            StdioFile file = open(name);
            if (file.is_open()) convert_and_close(converter, file, name, format);
            return;
        }
        // Known already, or a pipe (such as a shell's <(...)), which can be
        // read only once.
        StdioFile file = open(name);
        if (!file.is_open()) return;
        if (options_.from) {
            convert_and_close(converter, file, name, *options_.from);
        } else {
            convert_once(converter, file, name);
            if (!file.close()) report_.error(texts::cannot_be_read(name, 0));
        }
    }

    void convert_and_close(Converter& converter, StdioFile& file, const std::string& name, Format format) {
        if (converter.convert(file, name, format) && !file.close()) {
            report_.error(texts::cannot_be_read(name, 0));
        }
    }

    StdioFile open(const std::string& name) {
        errno = 0;
        StdioFile file = StdioFile::open_read(name);
        if (!file.is_open()) report_.error(texts::cannot_be_opened(name, errno));
        return file;
    }

    void convert_standard_input(Converter& converter) {
        if (options_.from) {
            (void)converter.convert(in_, texts::standard_input_name, *options_.from);
        } else {
            convert_once(converter, in_, texts::standard_input_name);
        }
    }

    // An input that cannot be read twice: what it takes to find the first %
    // line is held and given again to the conversion.
    void convert_once(Converter& converter, ByteSource& source, std::string_view name) {
        RecordingSource recording(source);
        const Format format = detected(has_percent_lines(recording, options_.rules.encoding));
        // What the first reading took, then the rest of the input.
        PrefixedSource replayed(recording.recorded(), source);
        (void)converter.convert(replayed, name, format);
    }

    const Options& options_;
    ByteSource& in_;
    ByteSink& out_;
    Reporter report_;
};

}  // namespace

}  // namespace wug::wugmake

namespace wug {

int run_wugmake(std::span<const std::string_view> args, ByteSource& in, ByteSink& out, ByteSink& err) {
    const wugmake::Parsed parsed = wugmake::parse_options(args);
    if (!parsed.options) {
        const std::string& text = parsed.status == exit_status::success ? parsed.out : parsed.err;
        ByteSink& to = parsed.status == exit_status::success ? out : err;
        const bool shown = to.write(text) && to.flush();
        // A wrong command line stays a usage error; help nobody got is a failure.
        return shown || parsed.status == exit_status::usage ? parsed.status : exit_status::failure;
    }
    return wugmake::Run(*parsed.options, in, out, err).run();
}

}  // namespace wug
