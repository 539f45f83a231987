#include "vornwug/vornwug.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "cli/console.h"
#include "datafile/decimal.h"
#include "datafile/entries.h"
#include "datafile/text_reader.h"
#include "display/frame.h"
#include "io/replaced_file.h"
#include "io/stdio_file.h"
#include "io/text_writer.h"
#include "vornwug/selection.h"
#include "vornwug/texts.h"

namespace wug {

namespace {

using exit_status::failure;
using exit_status::success;
using exit_status::usage;

// Each failure has its message on the console and a line on standard error
// that says which file, where and why.
class Failures {
  public:
    Failures(TextWriter& console, ByteSink& err) : console_(console), err_(err) {}

    // The line goes first: the message has no line end for it to start
    // after, so on a terminal both stay readable.
    int report(std::string_view message, std::string_view doing, std::string_view name,
               std::string_view why) {
        report_file_failure(err_, vornwug::texts::program, doing, name, why);
        console_.write(message);
        return failure;
    }
    // `error` is the errno value of the call that failed.
    int report(std::string_view message, std::string_view doing, std::string_view name, int error) {
        return report(message, doing, name, std::strerror(error != 0 ? error : EIO));
    }

  private:
    TextWriter& console_;
    ByteSink& err_;
};

// What a header or footer file is called in the messages.
struct SectionTexts {
    std::string_view open_failed;
    std::string_view read_failed;
};

// Copies a header or footer file into the display file. `lead_in` is written
// once the file has opened, so a missing file is reported before it.
int copy_section(const std::string& name, SectionTexts texts, std::string_view lead_in, TextWriter& out,
                 Failures& failures, Step& step) {
    step = texts.open_failed;
    StdioFile file = StdioFile::open_read(name);
    if (!file.is_open()) return failures.report(texts.open_failed, vornwug::texts::cannot_open, name, errno);
    step = texts.read_failed;
    TextReader reader(file);
    step = vornwug::texts::write_output_failed;
    out.write(lead_in);
    copy_text(reader, out);
    if (reader.failed())
        return failures.report(texts.read_failed, vornwug::texts::cannot_read, name, reader.error());
    if (!file.close()) return failures.report(texts.read_failed, vornwug::texts::cannot_read, name, errno);
    return success;
}

// Once a write to the display file has failed, nothing more is read for it.
int stop_if_unwritten(ReplacedFile& output, std::string_view name, Failures& failures) {
    if (!output.text().failed()) return success;
    return failures.report(vornwug::texts::write_output_failed, vornwug::texts::cannot_write, name,
                           output.error());
}

// The usage screen, then below it, where a terminal shows it last, what was
// wrong.
int usage_error(TextWriter& console, ByteSink& err, std::string_view why) {
    console.write(vornwug::texts::usage);
    (void)console.flush();
    report_usage_error(err, vornwug::texts::program, why);
    return usage;
}

int run_steps(std::span<const std::string_view> args, std::int64_t clock, TextWriter& console, ByteSink& err,
              Step& step) {
    vornwug::Generator generator(clock);

    if (args.size() == 2 && (args[1] == "-h" || args[1] == "--help")) {
        console.write(vornwug::texts::usage);
        return success;
    }
    if (args.size() == 2 && args[1] == "--version") {
        console.write(vornwug::texts::version);
        return success;
    }
    // A timed event with a mistyped command line must not report success.
    if (args.size() != 4)
        return usage_error(console, err, wrong_argument_count(args.empty() ? 0 : args.size() - 1, 3));
    // Only 1 and 2 name a layout; any other type would scan without reading.
    const std::int16_t type = to_int16(args[2]);
    if (type < 1 || type > 2)
        return usage_error(console, err,
                           std::string(vornwug::texts::type_must_be) + '"' + shown_name(args[2]) + '"');
    const Layout layout = type == 1 ? Layout::single_line : Layout::multi_line;
    step = vornwug::texts::open_datafile_failed;
    const display::frame::Names names = display::frame::names_for(args[3]);
    namespace texts = vornwug::texts;
    Failures failures(console, err);

    StdioFile datafile = StdioFile::open_read(names.datafile);
    if (!datafile.is_open())
        return failures.report(texts::open_datafile_failed, texts::cannot_open, names.datafile, errno);
    step = texts::read_datafile_failed;
    TextReader data(datafile);
    const std::int16_t count = data.read_count_token().value;
    if (data.failed())
        return failures.report(texts::read_datafile_failed, texts::cannot_read, names.datafile, data.error());
    if (count == 0)
        return failures.report(texts::no_entries, texts::cannot_draw, names.datafile, texts::count_is_zero);
    const std::int32_t entry = vornwug::entry_number(generator.draw(), count);

    step = texts::open_output_failed;
    const std::string_view output_name = args[1];
    ReplacedFile output("vornwug");
    if (!output.open(std::string(output_name)))
        return failures.report(texts::open_output_failed, texts::cannot_create, output_name, output.error());
    step = texts::write_output_failed;
    TextWriter& out = output.text();
    out.write(display::frame::banner);
    if (copy_section(names.header, {texts::open_header_failed, texts::read_header_failed}, {}, out, failures,
                     step) != success ||
        stop_if_unwritten(output, output_name, failures) != success) {
        return failure;
    }

    step = texts::write_output_failed;
    out.write(display::frame::entry_colour);
    scan_entry(data, layout, entry, out);
    if (stop_if_unwritten(output, output_name, failures) != success) return failure;
    if (data.failed())
        return failures.report(texts::read_datafile_failed, texts::cannot_read, names.datafile, data.error());
    if (!datafile.close())
        return failures.report(texts::read_datafile_failed, texts::cannot_read, names.datafile, errno);

    if (copy_section(names.footer, {texts::open_footer_failed, texts::read_footer_failed},
                     display::frame::colour_reset, out, failures, step) != success ||
        stop_if_unwritten(output, output_name, failures) != success) {
        return failure;
    }
    step = texts::write_output_failed;
    out.write(display::frame::credit);

    if (!output.commit())
        return failures.report(texts::write_output_failed, texts::cannot_write, output_name, output.error());
    // The console stays as it is; standard error tells the sysop why a node
    // may still show yesterday's display.
    if (output.names_left_behind() != 0) {
        report_file_failure(err, texts::program, texts::replaced, output_name,
                            names_left_behind_warning(output.names_left_behind()));
    }
    return success;
}

}  // namespace

int run_vornwug(std::span<const std::string_view> args, std::int64_t clock, ByteSink& console,
                ByteSink& err) {
    // Should memory run out, the display file is gone with the stack that
    // held it, standard error says so and the console gets the step's
    // message, in that order.
    return run_steps_with_console(console, err, vornwug::texts::program, [&](TextWriter& writer, Step& step) {
        return run_steps(args, clock, writer, err, step);
    });
}

int run_vornwug(std::span<const std::string_view> args, std::int64_t clock, ByteSink& console) {
    StdioFile err = StdioFile::standard_error();
    return run_vornwug(args, clock, console, err);
}

}  // namespace wug
