#include "wugmake/wrap.h"

#include <algorithm>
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
    fit_word();
    return true;
}

void Wrapper::characters(std::string_view bytes) {
    if (bytes.empty()) return;
    add_characters(bytes);
    fit_word();
}

void Wrapper::add_characters(std::string_view bytes) {
    word_ += bytes;
    word_columns_ += bytes.size();
    if (!cells_.empty() && cells_.back().bytes == 1 && cells_.back().columns == 1) {
        cells_.back().count += bytes.size();
    } else {
        cells_.push_back({1, 1, bytes.size()});
    }
}

bool Wrapper::text_on_line(std::string_view text) {
    const std::size_t last = text.find_last_not_of(' ');
    if (last != std::string_view::npos) {
        // Everything up to the last character on this line: the most that
        // any of the checks a cell at a time would find, as each adds to it.
        std::size_t lead = 0;
        if (line_.empty()) {
            const std::size_t first = text.find_first_not_of(' ');
            const std::size_t before = pending_ + (word_.empty() ? first : 0);
            const std::string_view start = word_.empty() ? text.substr(first) : std::string_view(word_);
            lead = before > 0 ? 0 : lead_for(start);
        }
        const std::size_t extent = lead + pending_ + last + 1;
        if (line_columns_ + word_columns_ + extent > columns_ ||
            line_.size() + word_.size() + extent > max_bytes)
            return false;
    }
    if (last == std::string_view::npos) {
        space(text.size());
        return true;
    }
    // What a word at a time would do, in as few steps: the word in progress
    // goes on, the words between are placed as they stand, and the last word
    // and any spaces after it are left in progress.
    const std::size_t first_space = text.find(' ');
    const std::size_t final_word = first_space < last ? text.find_last_of(' ', last) + 1 : 0;
    if (first_space > 0) add_characters(text.substr(0, std::min(first_space, last + 1)));
    if (final_word > 0) {
        const std::string_view between = text.substr(first_space, final_word - first_space);
        const std::size_t core_begin = between.find_first_not_of(' ');
        if (core_begin == std::string_view::npos) {
            space(between.size());
        } else {
            const std::size_t core_end = between.find_last_not_of(' ') + 1;
            space(core_begin);
            // Placed as place_word() places a word, for all of them at once.
            const std::string_view core = between.substr(core_begin, core_end - core_begin);
            if (line_.empty() && pending_ == 0 && lead_for(core) > 0) {
                line_.push_back(' ');
                line_columns_ = 1;
            }
            line_.append(pending_, ' ');
            line_ += core;
            line_columns_ += pending_ + core.size();
            pending_ = between.size() - core_end;
        }
        add_characters(text.substr(final_word, last + 1 - final_word));
    }
    if (last + 1 < text.size()) space(text.size() - last - 1);
    return true;
}

// Taken a cell at a time, a word breaks as soon as a cell does not fit,
// always where the most cells fit; so the same breaks come out of taking
// many at once and breaking until the rest fits.
void Wrapper::fit_word() {
    while (!word_fits()) {
        if (!line_.empty()) {
            emit_line();  // the word starts the next line
        } else if (pending_ > 0) {
            pending_ = 0;  // the indentation gives way to the word
        } else {
            break_word();
        }
    }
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
    std::size_t runs = 0;  // whole runs that fit
    std::size_t bytes = 0;
    std::size_t columns = 0;
    Cell split{0, 0, 0};  // the part of the next run that fits
    while (runs < cells_.size()) {
        const Cell& run = cells_[runs];
        // How many of the run's cells fit after those before it.
        std::size_t fitting = 0;
        if (fits(lead, columns + run.columns, bytes + run.bytes)) {
            const std::size_t by_columns =
                run.columns == 0 ? run.count : (columns_ - lead - columns) / run.columns;
            const std::size_t by_bytes = (max_bytes - lead - bytes) / run.bytes;
            fitting = std::min({run.count, by_columns, by_bytes});
        }
        if (fitting < run.count) {
            split = {run.bytes, run.columns, fitting};
            break;
        }
        bytes += run.bytes * run.count;
        columns += run.columns * run.count;
        ++runs;
    }
    bytes += split.bytes * split.count;
    columns += split.columns * split.count;
    // The part that fits is placed as place_word() places a word, on the
    // empty line; the rest stays the word, in the memory it has: a word of
    // megabytes is never copied whole.
    const std::string_view head(word_.data(), bytes);
    if (lead_for(head) > 0) {
        line_.push_back(' ');
        line_columns_ = 1;
    }
    line_ += head;
    line_columns_ += columns;
    emit_line();
    word_.erase(0, bytes);
    cells_.erase(cells_.begin(), cells_.begin() + static_cast<std::ptrdiff_t>(runs));
    if (split.count > 0) cells_.front().count -= split.count;
    word_columns_ = 0;
    for (const Cell& c : cells_) word_columns_ += c.columns * c.count;
}

}  // namespace wug::make
