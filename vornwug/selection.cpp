#include "vornwug/selection.h"

#include "datafile/text_reader.h"
#include "datafile/text_writer.h"

namespace wug {

std::int32_t entry_number(std::int32_t draw, std::int16_t count) noexcept {
    // Truncating division: the remainder takes the sign of the draw, which is
    // never negative, so only the size of the count matters.
    return draw % static_cast<std::int32_t>(count) + 1;
}

void scan_entry(TextReader& data, Layout layout, std::int32_t entry, TextWriter& out) {
    Chunk chunk;
    // Wide enough that the step past entry 32767 or 32768 still ends the scan.
    std::int64_t counter = 0;
    while (data.next_chunk(chunk)) {
        if (layout == Layout::multi_line) {
            if (counter == entry && !chunk.is_separator()) out.write(chunk.text());
            if (chunk.is_separator()) ++counter;
        } else {
            if (counter == entry) out.write(chunk.text());
            ++counter;
        }
        if (counter > entry) return;
    }
}

}  // namespace wug
