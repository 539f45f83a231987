/*
 * Lays entries out as datafile text, buffered and sent to the stream in pieces. A blank count line
 * comes first; in the multi-line layout a separator line precedes each entry and finish() adds a
 * closing one. finish() must come last, as it writes the buffered tail.
 */
#include "wugmake/datafile_writer.h"

#include <cassert>

#include "datafile/format.h"
#include "wugmake/texts.h"

namespace wug::wugmake {

namespace {

constexpr std::string_view line_end = "\r\n";

}  // namespace

DatafileWriter::DatafileWriter(Layout layout, std::size_t columns, Reporter& report, ByteSink& stream)
    : layout_(layout), columns_(columns), report_(report), stream_(stream) {
    static_assert(separator_marks[0] == ';');
    // Holds the first line's place while the number of entries is unknown; count_field() gives
    // text of this same width.
    put(std::string(count_width, ' '));
}

bool DatafileWriter::begin_entry(const Place& at) {
    if (entries_ == max_entries) {
        report_.error(texts::too_many_entries(at.file, at.line, max_entries));
        return false;
    }
    ++entries_;
    lines_in_entry_ = 0;
    entry_at_ = at;
    if (layout_ == Layout::multi_line) put(";");
    return !failed_;
}

bool DatafileWriter::line(std::string_view cp437, bool wrapped) {
    if (layout_ == Layout::single_line && lines_in_entry_ > 0) {
        report_.error(texts::not_one_line(entry_at_.file, entry_at_.line, columns_, wrapped));
        return false;
    }
    ++lines_in_entry_;
    put(cp437);
    return !failed_;
}

void DatafileWriter::finish() {
    if (layout_ == Layout::multi_line) put(";");
    drain();
}

std::string DatafileWriter::count_field() const {
    const std::string digits = std::to_string(entries_);
    // The subtraction is unsigned, so the digits must not outnumber count_width. In a width of 6,
    // 42 gets four spaces before it.
    return std::string(count_width - digits.size(), ' ') + digits;
}

// A line and its line end. The converter's lines never hold one: every
// LF and CR of the input ends a line there.
void DatafileWriter::put(std::string_view text) {
    assert(text.find_first_of("\r\n") == std::string_view::npos);
    text_ += text;
    text_ += line_end;
    if (text_.size() >= piece_size) drain();
}

void DatafileWriter::drain() {
    // After a failed write nothing more is written, but the buffer is still emptied so that it
    // cannot grow.
    if (!failed_ && !text_.empty()) failed_ = !stream_.write(text_);
    text_.clear();
}

}  // namespace wug::wugmake
