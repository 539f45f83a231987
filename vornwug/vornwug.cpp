#include "vornwug/vornwug.h"

#include <string>

#include "datafile/decimal.h"
#include "datafile/entries.h"
#include "datafile/text_reader.h"
#include "display/frame.h"
#include "io/console.h"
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

// Copies a header or footer file into the display file. `lead_in` is written
// once the file has opened, so a missing file is reported before it.
int copy_section(const std::string& name, std::string_view open_failed, std::string_view read_failed,
                 std::string_view lead_in, TextWriter& out, TextWriter& console, Step& step) {
    step = open_failed;
    StdioFile file = StdioFile::open_read(name);
    if (!file.is_open()) {
        console.write(open_failed);
        return failure;
    }
    step = read_failed;
    TextReader reader(file);
    step = vornwug::texts::write_output_failed;
    out.write(lead_in);
    copy_text(reader, out);
    if (reader.failed() || !file.close()) {
        console.write(read_failed);
        return failure;
    }
    return success;
}

// Once a write to the display file has failed, nothing more is read for it.
int stop_if_unwritten(const TextWriter& out, TextWriter& console) {
    if (!out.failed()) return success;
    console.write(vornwug::texts::write_output_failed);
    return failure;
}

int run_steps(std::span<const std::string_view> args, std::int64_t clock, TextWriter& console, Step& step) {
    vornwug::Generator generator(clock);

    if (args.size() == 2 && (args[1] == "-h" || args[1] == "--help")) {
        console.write(vornwug::texts::usage);
        return success;
    }
    // A timed event with a mistyped command line must not report success.
    if (args.size() != 4) {
        console.write(vornwug::texts::usage);
        return usage;
    }
    // Only 1 and 2 name a layout; any other type would scan without reading.
    const std::int16_t type = to_int16(args[2]);
    if (type < 1 || type > 2) {
        console.write(vornwug::texts::usage);
        return usage;
    }
    const Layout layout = type == 1 ? Layout::single_line : Layout::multi_line;
    step = vornwug::texts::open_datafile_failed;
    const display::frame::Names names = display::frame::names_for(args[3]);

    StdioFile datafile = StdioFile::open_read(names.datafile);
    if (!datafile.is_open()) {
        console.write(vornwug::texts::open_datafile_failed);
        return failure;
    }
    step = vornwug::texts::read_datafile_failed;
    TextReader data(datafile);
    const std::int16_t count = data.read_count_token().value;
    if (data.failed()) {
        console.write(vornwug::texts::read_datafile_failed);
        return failure;
    }
    if (count == 0) {
        console.write(vornwug::texts::no_entries);
        return failure;
    }
    const std::int32_t entry = vornwug::entry_number(generator.draw(), count);

    step = vornwug::texts::open_output_failed;
    ReplacedFile output("vornwug");
    if (!output.open(std::string(args[1]))) {
        console.write(vornwug::texts::open_output_failed);
        return failure;
    }
    step = vornwug::texts::write_output_failed;
    TextWriter& out = output.text();
    out.write(display::frame::banner);
    if (copy_section(names.header, vornwug::texts::open_header_failed, vornwug::texts::read_header_failed, {},
                     out, console, step) != success ||
        stop_if_unwritten(out, console) != success) {
        return failure;
    }

    step = vornwug::texts::write_output_failed;
    out.write(display::frame::entry_colour);
    scan_entry(data, layout, entry, out);
    if (stop_if_unwritten(out, console) != success) return failure;
    if (data.failed() || !datafile.close()) {
        console.write(vornwug::texts::read_datafile_failed);
        return failure;
    }

    if (copy_section(names.footer, vornwug::texts::open_footer_failed, vornwug::texts::read_footer_failed,
                     display::frame::colour_reset, out, console, step) != success ||
        stop_if_unwritten(out, console) != success) {
        return failure;
    }
    step = vornwug::texts::write_output_failed;
    out.write(display::frame::credit);

    if (!output.commit()) {
        console.write(vornwug::texts::write_output_failed);
        return failure;
    }
    return success;
}

}  // namespace

int run_vornwug(std::span<const std::string_view> args, std::int64_t clock, ByteSink& console) {
    // Should memory run out, the display file is gone with the stack that
    // held it, and the step's message is told.
    return run_steps_with_console(
        console, [&](TextWriter& writer, Step& step) { return run_steps(args, clock, writer, step); });
}

}  // namespace wug
