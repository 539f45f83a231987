#include "wugmake/wrap.h"

#include <cstddef>

#include "datafile/format.h"

namespace wug::wugmake {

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
    while (!word_fits()) {
        if (!line_.empty()) {
            emit_line();  // the word starts the next line
        } else if (pending_ > 0) {
            pending_ = 0;  // the indentation gives way to the word
        } else {
            break_word(bytes.size(), columns);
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
}

void Wrapper::emit_line() {
    out_.line(line_);
    ++pieces_;
    line_.clear();
    line_columns_ = 0;
    pending_ = 0;  // spaces at a break are dropped
}

// The word alone is longer than a line now that this cell came: all of it
// before the cell, which fitted, makes a line of its own, and the cell,
// which fits alone as cell() made sure, starts the word again.
void Wrapper::break_word(std::size_t last_bytes, std::size_t last_columns) {
    const std::string_view head(word_.data(), word_.size() - last_bytes);
    if (lead_for(head) > 0) {
        line_.push_back(' ');
        line_columns_ = 1;
    }
    line_ += head;
    line_columns_ += word_columns_ - last_columns;
    emit_line();
    word_.erase(0, head.size());
    word_columns_ = last_columns;
}

}  // namespace wug::wugmake
