#include "wugsum/wugsum.h"

#include <cstdint>
#include <string>

#include "datafile/stdio_file.h"
#include "datafile/text_reader.h"
#include "datafile/text_writer.h"

namespace wug {

namespace {

constexpr std::string_view usage =
    "\n\n--------------------------------------------------------------\n"
    "WUGsum v1.00 - WUG counting the easy way\n"
    "--------------------------------------------------------------\n\n"
    "sample usage:\n"
    "~~~~~~~~~~~~~\n"
    "wugsum [input file]\n\n"
    "input file:\n"
    "~~~~~~~~~~~~\n"
    "the name of the file containing the WUGs\n\n";

constexpr std::string_view open_failed = "ERROR! Opening WUG file\a";
constexpr std::string_view read_failed = "ERROR! Reading WUG file\a";

constexpr int success = 0;
constexpr int failure = 1;

int run_steps(std::span<const std::string_view> args, TextWriter& console) {
    if (args.size() != 2) {
        console.write(usage);
        return success;
    }
    const std::string name(args[1]);
    StdioFile file = StdioFile::open_read(name);
    if (!file.is_open()) {
        console.write(open_failed);
        return failure;
    }
    TextReader reader(file);
    const std::uint64_t separators = reader.skip_separators(UINT64_MAX);
    if (reader.failed() || !file.close()) {
        console.write(read_failed);
        return failure;
    }
    // Every entry opens with a separator line and one more closes the last.
    const std::uint64_t total = separators == 0 ? 0 : separators - 1;
    console.write("\n\n\nThere is a total of " + std::to_string(total) + " WUGs in ");
    console.write(args[1]);
    console.write("\n\n\n");
    return success;
}

}  // namespace

int run_wugsum(std::span<const std::string_view> args, ByteSink& console) {
    TextWriter writer(console);
    int status = run_steps(args, writer);
    if (!writer.flush()) status = failure;
    return status;
}

}  // namespace wug
