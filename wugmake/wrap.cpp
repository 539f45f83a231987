#include "wugmake/wrap.h"

#include <cstddef>
#include <utility>

#include "datafile/format.h"

namespace wug::make {

std::size_t Wrapper::lead_for(std::string_view start) noexcept {
    return !start.empty() && is_separator(start.front()) ? 1 : 0;
}

bool Wrapper::fits(std::size_t lead, std::size_t columns, std::size_t bytes) const noexcept {
    return lead + columns <= columns_ && lead + bytes <= max_bytes;
}

bool Wrapper::word_fits() const noexcept {
    if (!line_.empty()) {
        return line_columns_ + pending_ + word_columns_ <= columns_ &&
               line_.size() + pending_ + word_.size() <= max_bytes;
    }
    // Indentation, when there is any, is the line's first byte.
    return fits(pending_ > 0 ? pending_ : lead_for(word_), word_columns_, word_.size());
}

void Wrapper::begin() {
    line_.clear();
    line_columns_ = 0;
    pending_ = 0;
    word_.clear();
    word_columns_ = 0;
    cells_.clear();
    pieces_ = 0;
}

void Wrapper::space(std::size_t count) {
    if (!word_.empty()) place_word();
    pending_ += count;
}

bool Wrapper::cell(std::string_view bytes, std::size_t columns) {
    if (bytes.empty() || !fits(lead_for(bytes), columns, bytes.size())) return false;
    word_ += bytes;
    word_columns_ += columns;
    cells_.push_back({bytes.size(), columns});
    while (!word_fits()) {
        if (!line_.empty()) {
            emit_line();  // the word starts the next line
        } else if (pending_ > 0) {
            pending_ = 0;  // the indentation gives way to the word
        } else {
            break_word();
        }
    }
    return true;
}

void Wrapper::end() {
    if (!word_.empty()) place_word();
    if (!line_.empty()) emit_line();
}

void Wrapper::place_word() {
    if (line_.empty() && pending_ == 0 && lead_for(word_) > 0) {
        line_.push_back(' ');
        line_columns_ = 1;
    }
    line_.append(pending_, ' ');
    line_columns_ += pending_;
    line_ += word_;
    line_columns_ += word_columns_;
    pending_ = 0;
    word_.clear();
    word_columns_ = 0;
    cells_.clear();
}

void Wrapper::emit_line() {
    out_.line(line_);
    ++pieces_;
    line_.clear();
    line_columns_ = 0;
    pending_ = 0;  // spaces at a break are dropped
}

// The word alone is longer than a line: as many of its cells as fit make a
// line of their own. The first always fits, as cell() made sure.
void Wrapper::break_word() {
    const std::size_t lead = lead_for(word_);
    std::size_t count = 0;
    std::size_t bytes = 0;
    std::size_t columns = 0;
    while (count < cells_.size() &&
           fits(lead, columns + cells_[count].columns, bytes + cells_[count].bytes)) {
        bytes += cells_[count].bytes;
        columns += cells_[count].columns;
        ++count;
    }
    std::string rest = word_.substr(bytes);
    word_.resize(bytes);
    word_columns_ = columns;
    std::vector<Cell> rest_cells(cells_.begin() + static_cast<std::ptrdiff_t>(count), cells_.end());
    place_word();
    emit_line();
    word_ = std::move(rest);
    word_columns_ = 0;
    for (const Cell& c : rest_cells) word_columns_ += c.columns;
    cells_ = std::move(rest_cells);
}

}  // namespace wug::make
