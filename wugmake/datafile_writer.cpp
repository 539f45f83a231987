#include "wugmake/datafile_writer.h"

#include "datafile/format.h"

namespace wug::make {

namespace {

constexpr std::string_view separator_line = ";\n";

std::string place(const Place& at) { return std::string(at.file) + ":" + std::to_string(at.line); }

}  // namespace

DatafileWriter::DatafileWriter(Layout layout, std::size_t columns, Reporter& report, TextWriter* stream)
    : layout_(layout), columns_(columns), report_(report), stream_(stream) {
    static_assert(separator_line[0] == separator_marks[0]);
    put(std::string(count_width, ' ') + "\n");
}

bool DatafileWriter::begin_entry(const Place& at) {
    if (entries_ == max_entries) {
        report_.error(place(at) + ": one entry more than the " + std::to_string(max_entries) +
                      " a datafile can hold (vornwug's count is a 16-bit number)");
        return false;
    }
    ++entries_;
    lines_in_entry_ = 0;
    entry_at_ = at;
    if (layout_ == Layout::multi_line) put(separator_line);
    return true;
}

bool DatafileWriter::line(std::string_view cp437) {
    if (layout_ == Layout::single_line && lines_in_entry_ > 0) {
        report_.error(place(entry_at_) + ": the entry does not fit on one line of " +
                      std::to_string(columns_) + " columns, as a single-line datafile (--type 1) needs");
        return false;
    }
    ++lines_in_entry_;
    put(cp437);
    put("\n");
    return true;
}

void DatafileWriter::finish() {
    if (layout_ == Layout::multi_line) put(separator_line);
    if (stream_ == nullptr) held_.replace(0, count_width, count_field());
}

std::string DatafileWriter::count_field() const {
    const std::string digits = std::to_string(entries_);
    return std::string(count_width - digits.size(), ' ') + digits;
}

void DatafileWriter::put(std::string_view text) {
    if (stream_ != nullptr) {
        stream_->write(text);
    } else {
        held_ += text;
    }
}

}  // namespace wug::make
