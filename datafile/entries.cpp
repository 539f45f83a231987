#include "datafile/entries.h"

#include "io/text_writer.h"

namespace wug {

void scan_entry(TextReader& data, Layout layout, std::int32_t entry, TextWriter& out) {
    // The entry number is at least 1 and held wide, so entries 32767 and
    // 32768 are reached and ended like any other.
    const auto wanted = static_cast<std::uint64_t>(entry);
    Chunk chunk;
    if (layout == Layout::single_line) {
        // Entry k is the chunk after the k chunks from the count line on.
        if (data.skip_chunks(wanted) == wanted && data.read_chunk(chunk)) out.write(chunk.text());
        return;
    }
    // Entry k runs from its separator line, the k-th, to the next one.
    if (data.skip_separators(wanted) != wanted) return;
    while (!out.failed() && data.read_chunk(chunk) && !chunk.is_separator()) out.write(chunk.text());
}

bool EntryWalk::next() {
    if (!data_.read_chunk(chunk_)) return false;
    if (layout_ == Layout::single_line) {
        // The rest of the count line is chunk 0; entry k is chunk k.
        separator_ = false;
        shown_in_ = counter_++;
        return true;
    }
    separator_ = chunk_.is_separator();
    if (separator_) ++counter_;
    shown_in_ = separator_ ? 0 : counter_;
    return true;
}

}  // namespace wug
