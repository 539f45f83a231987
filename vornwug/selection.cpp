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
    // The entry number is at least 1 and held wide, so entries 32767 and
    // 32768 are reached and ended like any other.
    const auto wanted = static_cast<std::uint64_t>(entry);
    Chunk chunk;
    if (layout == Layout::single_line) {
        // Entry k is the chunk after the k chunks from the count line on.
        if (data.skip_chunks(wanted) == wanted && data.next_chunk(chunk)) out.write(chunk.text());
        return;
    }
    // Entry k runs from its separator line, the k-th, to the next one.
    if (data.skip_separators(wanted) != wanted) return;
    while (data.next_chunk(chunk) && !chunk.is_separator()) out.write(chunk.text());
}

}  // namespace wug
