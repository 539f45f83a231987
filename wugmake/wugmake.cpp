#include "wugmake/wugmake.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "cli/console.h"
#include "io/memory_source.h"
#include "io/put_aside.h"
#include "io/replaced_file.h"
#include "io/spool.h"
#include "io/stdio_file.h"
#include "wugmake/convert.h"
#include "wugmake/datafile_writer.h"
#include "wugmake/format_guess.h"
#include "wugmake/options.h"
#include "wugmake/report.h"
#include "wugmake/screen_fit.h"
#include "wugmake/texts.h"

namespace wug::wugmake {

namespace {

Format detected(bool percent) { return percent ? Format::percent : Format::lines; }

// How one input is converted.
struct Reading {
    Format format;
    DatafileText datafile{};
};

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
            errno = 0;
            if (!file->open(options_.output)) {
                report_.error(texts::cannot_be_created(options_.output, errno));
                return finish(exit_status::failure);
            }
            if (file->replacing()) stream = &file->bytes();
        }
        // Standard output, a device or a FIFO is written in place and
        // cannot go back to fill in the count: the datafile is put aside
        // for it. A file replaced goes to a temporary file, which can.
        std::optional<PutAside> aside;
        if (stream == nullptr) stream = &aside.emplace();
        DatafileWriter writer(options_.layout, options_.rules.columns, report_, *stream);
        std::optional<ScreenFit> fit;
        if (options_.leave_out_tall) fit.emplace(writer, report_, options_.output);
        Converter converter(options_.rules, fit ? static_cast<EntrySink&>(*fit) : writer, report_);
        std::vector<std::string> inputs = options_.inputs;
        if (inputs.empty()) inputs.emplace_back("-");
        leave_out_twins(inputs);
        if (fit) {
            if (const std::optional<std::uint64_t> least = fit->always_too_tall()) {
                report_.error(texts::always_too_tall(*least, fit->surroundings(), ScreenFit::screen_rows()));
                inputs.clear();
            }
        }
        for (const std::string& name : inputs) {
            // A full disk or a file-size limit: nothing read after the first
            // failed write could be written, and an endless input would be
            // read for ever.
            if (!writer.written()) break;
            if (name == "-") {
                convert_standard_input(converter);
            } else {
                convert_file(converter, name);
            }
        }
        if (fit) fit->finish();
        writer.finish();
        if (!writer.written()) return cannot_write(aside);
        const std::uint64_t tall = fit ? fit->left_out() : 0;
        if (report_.errors() == 0 && writer.entries() == 0)
            report_.error(tall > 0 ? texts::all_left_out : texts::no_entries);
        if (report_.errors() > 0) {
            report_.note(texts::nothing_written);
            return finish(exit_status::failure);
        }

        // The summary goes out before the datafile is put in place: when
        // nobody can read the messages, the run fails and writes nothing.
        const Figures& figures = converter.figures();
        report_.note(texts::summary(figures.entries, figures.empty, writer.entries(), tall,
                                    figures.lines_wrapped, figures.replaced));
        if (!report_.flush()) return exit_status::failure;

        // The count goes in, then the datafile to where it goes; a read of
        // the spool that fails is told by its error().
        bool written = false;
        if (aside) {
            int read_error = 0;
            written = aside->overwrite_start(writer.count_field()) && aside->rewind() &&
                      copy_bytes(*aside, file ? file->bytes() : out_, read_error) &&
                      (file ? file->commit() : out_.flush());
        } else {
            written = file->overwrite_start(writer.count_field()) && file->commit();
        }
        if (!written) return cannot_write(aside);
        if (file && file->names_left_behind() != 0) {
            // Said after the fact: the datafile is in place whether or not
            // standard error takes it.
            report_.note(texts::names_left_behind(options_.output,
                                                  names_left_behind_warning(file->names_left_behind())));
            (void)report_.flush();
        }
        return exit_status::success;
    }

  private:
    // The datafile could not be written, or put aside first: which of the
    // two failed is said, as a full temporary folder is not a full disk.
    int cannot_write(const std::optional<PutAside>& aside) {
        if (aside && aside->error() != 0) {
            report_.error(texts::spool_failed(output_name(), aside->failure(), true));
        } else {
            report_.error(texts::cannot_be_written(output_name()));
        }
        return finish(exit_status::failure);
    }

    [[nodiscard]] std::string_view output_name() const {
        return options_.output.empty() ? texts::standard_output_name : std::string_view(options_.output);
    }

    // Standard error not taking the messages fails the run, as the console
    // does for the other programs.
    int finish(int status) { return report_.flush() ? status : exit_status::failure; }

    // Debian installs each fortune collection twice, as NAME and as
    // NAME.u8, the second in UTF-8 (often a link to the first): of the two
    // named together, the one in the inputs' encoding is read, and that is
    // said once for the pair.
    void leave_out_twins(std::vector<std::string>& inputs) {
        const std::set<std::string> named(inputs.begin(), inputs.end());
        const bool utf8 = options_.rules.encoding == Encoding::utf8;
        std::set<std::string> left_out;
        for (const std::string& name : inputs) {
            constexpr std::string_view suffix = ".u8";
            if (!name.ends_with(suffix) || name.size() == suffix.size()) continue;
            const std::string plain = name.substr(0, name.size() - suffix.size());
            std::error_code ignored;
            if (plain == "-" || !named.contains(plain) || !std::filesystem::is_regular_file(name, ignored) ||
                !std::filesystem::is_regular_file(plain, ignored)) {
                continue;
            }
            const std::string& out = utf8 ? plain : name;
            if (left_out.insert(out).second) report_.note(texts::twin_left_out(plain, name, utf8));
        }
        std::erase_if(inputs, [&left_out](const std::string& name) { return left_out.contains(name); });
    }

    void convert_file(Converter& converter, const std::string& name) {
        StdioFile file = open(name);
        if (!file.is_open()) return;
        // Known from the open file, whatever happens to the name meanwhile.
        const bool regular = file.size_hint().has_value();
        std::string head;
        if (!read_head(file, name, head)) return;
        const Content content = content_of(head, single_line_datafiles());
        if (skipped(content, name) || !datafile_if_said(content, name)) return;
        PrefixedSource source(head, file);
        if (const std::optional<Reading> reading = known_reading(content, head)) {
            convert_and_close(converter, source, file, name, *reading);
        } else if (regular) {
            // Read once to find what the head leaves open, then again from
            // the start to convert.
            const Reading found = found_reading(content, head, source);
            StdioFile again = open(name);
            if (again.is_open()) convert_and_close(converter, again, again, name, found);
        } else {
            // A pipe (such as a shell's <(...)), which can be read only once.
            convert_once(converter, source, name, content, head);
            if (!file.close()) report_.error(texts::cannot_be_read(name, 0));
        }
    }

    void convert_and_close(Converter& converter, ByteSource& source, StdioFile& file, const std::string& name,
                           const Reading& reading) {
        if (converter.convert(source, name, reading.format, reading.datafile) && !file.close()) {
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
        // Without this a person at the terminal sees nothing happen.
        if (in_.is_terminal()) {
            report_.note(reading_terminal);
            (void)report_.flush();
        }
        std::string head;
        if (!read_head(in_, texts::standard_input_name, head)) return;
        const Content content = content_of(head, single_line_datafiles());
        if (skipped(content, texts::standard_input_name) ||
            !datafile_if_said(content, texts::standard_input_name))
            return;
        PrefixedSource source(head, in_);
        if (const std::optional<Reading> reading = known_reading(content, head)) {
            (void)converter.convert(source, texts::standard_input_name, reading->format, reading->datafile);
        } else {
            convert_once(converter, source, texts::standard_input_name, content, head);
        }
    }

    // The first head_size bytes of an input (all of it when shorter), which
    // say what it is; false when it could not be read (reported).
    bool read_head(ByteSource& in, std::string_view name, std::string& head) {
        head.assign(head_size, '\0');
        std::size_t size = 0;
        while (size < head.size()) {
            const ReadResult got = in.read(std::span<char>(head).subspan(size));
            if (got.failed()) {
                report_.error(texts::cannot_be_read(name, got.error));
                return false;
            }
            if (got.size == 0) break;
            size += got.size;
        }
        head.resize(size);
        return true;
    }

    // A single-line datafile has no separator line to be known by, and a
    // collection of one-liners may begin with a number: only where --from
    // datafile says so is a count line followed by any line taken for one.
    [[nodiscard]] bool single_line_datafiles() const noexcept { return options_.from == Format::datafile; }

    // What --from datafile is told of an input that does not begin with a
    // count line; false for it.
    bool datafile_if_said(Content content, std::string_view name) {
        if (content != Content::text || !single_line_datafiles()) return true;
        report_.error(texts::not_a_datafile(name));
        return false;
    }

    // An input that is not text is passed over with a note, so that a
    // folder's every file can be named, its fortune index files and all.
    bool skipped(Content content, std::string_view name) {
        if (content == Content::fortune_index) {
            report_.note(texts::skipped_index(name));
        } else if (content == Content::binary) {
            report_.note(texts::skipped_binary(name, head_size));
        }
        return content == Content::fortune_index || content == Content::binary;
    }

    // A datafile is taken as one whatever --from says, in UTF-8 when a byte
    // order mark begins it; nothing when its encoding or the format is
    // still to be found.
    [[nodiscard]] std::optional<Reading> known_reading(Content content, std::string_view head) const {
        if (content != Content::datafile) {
            if (!options_.from) return std::nullopt;
            return Reading{*options_.from};
        }
        Reading reading{Format::datafile, datafile_text(head, single_line_datafiles())};
        if (options_.rules.encoding == Encoding::cp437) {
            reading.datafile.utf8 = false;
        } else if (!reading.datafile.utf8) {
            return std::nullopt;
        }
        return reading;
    }

    // What a first reading of the whole input finds: whether a datafile is
    // UTF-8, or whether a collection has % lines.
    [[nodiscard]] Reading found_reading(Content content, std::string_view head, ByteSource& in) const {
        if (content != Content::datafile) return {detected(has_percent_lines(in, options_.rules.encoding))};
        Reading reading{Format::datafile, datafile_text(head, single_line_datafiles())};
        reading.datafile.utf8 = holds_utf8(in);
        return reading;
    }

    // An input that cannot be read twice: what it takes to find how it is
    // read is kept and given again to the conversion.
    void convert_once(Converter& converter, ByteSource& source, std::string_view name, Content content,
                      std::string_view head) {
        PutAside aside;
        RecordingSource recording(source, aside);
        const Reading reading = found_reading(content, head, recording);
        if (aside.error() != 0 || !aside.rewind()) {
            report_.error(texts::spool_failed(name, aside.failure(), false));
            return;
        }
        // What the first reading took, then the rest of the input.
        ChainedSource replayed(aside, source);
        (void)converter.convert(replayed, name, reading.format, reading.datafile);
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
    return run_reporting_memory(err, wugmake::texts::program, [&] {
        const wugmake::Parsed parsed = wugmake::parse_options(args);
        if (!parsed.options) {
            const std::string& text = parsed.status == exit_status::success ? parsed.out : parsed.err;
            ByteSink& to = parsed.status == exit_status::success ? out : err;
            const bool shown = to.write(text) && to.flush();
            // A wrong command line stays a usage error; help nobody got is a failure.
            return shown || parsed.status == exit_status::usage ? parsed.status : exit_status::failure;
        }
        return wugmake::Run(*parsed.options, in, out, err).run();
    });
}

}  // namespace wug
