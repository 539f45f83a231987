#include "vornwug/vornwug.h"

#include <string>

#include "datafile/decimal.h"
#include "datafile/entries.h"
#include "datafile/text_reader.h"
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

struct InputNames {
    std::string datafile;
    std::string header;
    std::string footer;
};

// The number is used exactly as typed, whatever its length.
InputNames names_for(std::string_view number) {
    return {"wug" + std::string(number) + ".dat", "header" + std::string(number) + ".wug",
            "footer" + std::string(number) + ".wug"};
}

// Copies a header or footer file into the display file. `lead_in` is written
// once the file has opened, so a missing file is reported before it.
int copy_section(const std::string& name, std::string_view open_failed, std::string_view read_failed,
                 std::string_view lead_in, TextWriter& out, TextWriter& console) {
    StdioFile file = StdioFile::open_read(name);
    if (!file.is_open()) {
        console.write(open_failed);
        return failure;
    }
    out.write(lead_in);
    TextReader reader(file);
    copy_text(reader, out);
    if (reader.failed() || !file.close()) {
        console.write(read_failed);
        return failure;
    }
    return success;
}

int run_steps(std::span<const std::string_view> args, std::int64_t clock, TextWriter& console) {
    Generator generator(clock);

    if (args.size() != 4) {
        console.write(vornwug_texts::usage);
        return success;
    }
    // Only 1 and 2 name a layout; any other type would scan without reading.
    const std::int16_t type = to_int16(args[2]);
    if (type < 1 || type > 2) {
        console.write(vornwug_texts::usage);
        return success;
    }
    const Layout layout = type == 1 ? Layout::single_line : Layout::multi_line;
    const InputNames names = names_for(args[3]);

    StdioFile datafile = StdioFile::open_read(names.datafile);
    if (!datafile.is_open()) {
        console.write(vornwug_texts::open_datafile_failed);
        return failure;
    }
    TextReader data(datafile);
    const std::int16_t count = data.read_count_token();
    if (data.failed()) {
        console.write(vornwug_texts::read_datafile_failed);
        return failure;
    }
    if (count == 0) {
        console.write(vornwug_texts::no_entries);
        return failure;
    }
    const std::int32_t entry = entry_number(generator.draw(), count);

    ReplacedFile output("vornwug");
    if (!output.open(std::string(args[1]))) {
        console.write(vornwug_texts::open_output_failed);
        return failure;
    }
    TextWriter& out = output.text();
    out.write(vornwug_texts::banner);
    if (copy_section(names.header, vornwug_texts::open_header_failed, vornwug_texts::read_header_failed, {},
                     out, console) != success) {
        return failure;
    }

    out.write(vornwug_texts::entry_colour);
    scan_entry(data, layout, entry, out);
    if (data.failed() || !datafile.close()) {
        console.write(vornwug_texts::read_datafile_failed);
        return failure;
    }

    if (copy_section(names.footer, vornwug_texts::open_footer_failed, vornwug_texts::read_footer_failed,
                     vornwug_texts::colour_reset, out, console) != success) {
        return failure;
    }
    out.write(vornwug_texts::credit);

    if (!output.commit()) {
        console.write(vornwug_texts::write_output_failed);
        return failure;
    }
    return success;
}

}  // namespace

int run_vornwug(std::span<const std::string_view> args, std::int64_t clock, ByteSink& console) {
    return run_with_console(console, [&](TextWriter& writer) { return run_steps(args, clock, writer); });
}

}  // namespace wug
