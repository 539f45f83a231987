#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "datafile/entries.h"
#include "datafile/text_reader.h"
#include "display/rows.h"
#include "wugcheck/report.h"
#include "wugcheck/screen.h"

namespace wug::wugcheck {

struct DatafileResult {
    // The file could not be opened or read: the reason (an errno value).
    int error = 0;
    bool opened = true;

    Layout layout = Layout::multi_line;
    bool guessed = false;
    // The WUGs the file holds as vornwug shows them, with a count line put
    // in front when it has none.
    std::uint64_t wugs = 0;
    // The file's first word, and its 16-bit reading when it is a number.
    CountToken token;
    std::int16_t count = 0;
    // What is wrong with the count line, when anything is: an error on line
    // count_line, left to the caller to report or mend.
    std::optional<std::string> count_error;
    std::uint64_t count_line = 1;
    // The layout looks wrong for the file (a finding says so when it was
    // given): a count put right for this layout would be wrong for the file.
    bool layout_doubtful = false;
    LineEnd first_line_end = LineEnd::none;
    // Lines that end in CR alone; a UTF-8 byte order mark at the start. Both
    // are mended by writing the file anew, no count put in place.
    bool mac = false;
    bool bom = false;
    std::uint64_t size = 0;
};

// Checks one datafile and reports every finding but the one about its count
// line, which comes back in the result. `layout` is the one given, or
// nothing to decide it from the file; one given that the file looks made
// for the other is a warning.
[[nodiscard]] DatafileResult check_datafile(const std::string& path, std::optional<Layout> layout,
                                            const display::Surroundings& surroundings, Report& report);

// What a count token reads as, for the summary: "40", "40000 (read as -25536)".
[[nodiscard]] std::string count_as_written(const CountToken& token, std::int16_t count);

}  // namespace wug::wugcheck
