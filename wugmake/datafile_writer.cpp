#include "wugmake/datafile_writer.h"

#include "datafile/format.h"

namespace wug::make {

namespace {

constexpr std::string_view line_end = "\r\n";
constexpr std::string_view separator_line = ";\r\n";

std::string place(const Place& at) { return std::string(at.file) + ":" + std::to_string(at.line); }

}  // namespace

DatafileWriter::DatafileWriter(Layout layout, std::size_t columns, Reporter& report, ByteSink* stream)
    : layout_(layout), columns_(columns), report_(report), stream_(stream) {
    static_assert(separator_line[0] == separator_marks[0]);
    // A piece and the longest line that may come after it.
    if (stream_ != nullptr) text_.reserve(piece_size + 256);
    text_.append(count_width, ' ');
    text_ += line_end;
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
    if (layout_ == Layout::multi_line) text_ += separator_line;
    return true;
}

bool DatafileWriter::line(std::string_view cp437) {
    if (layout_ == Layout::single_line && lines_in_entry_ > 0) {
        report_.error(place(entry_at_) + ": the entry does not fit on one line of " +
                      std::to_string(columns_) + " columns, as a single-line datafile (--type 1) needs");
        return false;
    }
    ++lines_in_entry_;
    put_line(cp437);
    return true;
}

void DatafileWriter::finish() {
    if (layout_ == Layout::multi_line) text_ += separator_line;
    if (stream_ != nullptr) {
        drain();
    } else {
        text_.replace(0, count_width, count_field());
    }
}

std::string DatafileWriter::count_field() const {
    const std::string digits = std::to_string(entries_);
    return std::string(count_width - digits.size(), ' ') + digits;
}

// The converter's lines hold no line end; should one hold an LF, it is
// stored as DOS text stores every LF.
void DatafileWriter::put_line(std::string_view text) {
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos; lf = text.find('\n')) {
        text_.append(text.substr(0, lf));
        text_ += line_end;
        text.remove_prefix(lf + 1);
    }
    text_.append(text);
    text_ += line_end;
    if (stream_ != nullptr && text_.size() >= piece_size) drain();
}

void DatafileWriter::drain() {
    if (!failed_ && !text_.empty()) failed_ = !stream_->write(text_);
    text_.clear();
}

}  // namespace wug::make
