#include "wugmake/line_reader.h"

#include <array>
#include <optional>
#include <vector>

#include "display/cp437_from_unicode.h"
#include "display/line_width.h"
#include "unicode/utf8.h"
#include "wugmake/printable_run.h"
#include "wugmake/stand_ins.h"
#include "wugmake/texts.h"

namespace wug::wugmake {

namespace {

constexpr unsigned char ctrl_a = 0x01;
constexpr unsigned char ctrl_z = 0x1A;
constexpr std::size_t tab_stop = 8;
constexpr char32_t byte_order_mark = 0xFEFF;

// The start of a line that holds only printable ASCII and tabs, which the
// whole-line way takes: the kernel where one runs.
const PrintableFinder line_text =
    printable_run_kernels().empty() ? printable_run : printable_run_kernels().front();

}  // namespace

bool LineReader::read(ByteSource& in) {
    std::vector<char> block(block_size);
    while (!stopped_) {
        const ReadResult got = in.read(block);
        if (got.failed()) {
            error(texts::cannot_be_read(name_, got.error));
            return false;
        }
        if (got.size == 0) break;
        take(std::string_view(block.data(), got.size));
    }
    if (!stopped_) finish();
    return !stopped_;
}

// The bytes as raw() takes them one by one, but a line that
// take_whole_line() takes at once.
void LineReader::take(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !stopped_) {
        // At the very start of a line, nothing of it taken yet.
        if (raw_column_ == 0 && state_ == State::start && !pending_cr_ && needed_ == 0 && !code_byte_next_ &&
            !code_held_ && leading_controls_.empty()) {
            const std::size_t used = take_whole_line(bytes.substr(i));
            if (used > 0) {
                i += used;
                continue;
            }
        }
        raw(static_cast<unsigned char>(bytes[i]));
        ++i;
    }
}

// A whole line of printable ASCII, spaces and tabs, its line end among the
// bytes, that is blank, a % line, or text the events take as it stands:
// taken as the rules below take it a byte at a time, which are its
// reference: the tests hold it to them by reading inputs a byte a read too.
// It makes a datafile of Debian's fortunes five times as fast. Returns the
// bytes taken with the line end, 0 when the line is not one of these.
std::size_t LineReader::take_whole_line(std::string_view rest) {
    const PrintableRun scanned = line_text(rest);
    const std::size_t end = scanned.size;
    std::size_t after = 0;
    if (end < rest.size() && rest[end] == '\n') {
        after = end + 1;
    } else if (end + 1 < rest.size() && rest[end] == '\r' && rest[end + 1] == '\n') {
        after = end + 2;
    } else {
        return 0;
    }
    std::string_view text = rest.substr(0, end);
    if (scanned.tabs) {
        // Blanks to the next tab stop, as a tab is taken.
        expanded_.clear();
        for (;;) {
            const std::size_t tab = text.find('\t');
            expanded_.append(text.substr(0, tab));
            if (tab == std::string_view::npos) break;
            expanded_.append(tab_stop - expanded_.size() % tab_stop, ' ');
            text.remove_prefix(tab + 1);
        }
        text = expanded_;
    }
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        events_.blank_line();
    } else if (first == 0 && percent_lines_ && text[0] == '%') {
        // Text after the % makes it a line of text, which goes the long way.
        if (text.find_first_not_of(' ', 1) != std::string_view::npos) return 0;
        events_.percent_line();
    } else if (!events_.whole_line(text, first)) {
        return 0;
    }
    // The line state is as the line found it, at its very start.
    at_file_start_ = false;
    ++line_;
    return after;
}

void LineReader::pass_over(bool separator, bool ends_line) {
    const bool open = pending_cr_ || raw_column_ > 0;
    if (open) {
        pending_cr_ = false;
        end_line();
        if (stopped_) return;
    }
    if (separator) events_.percent_line();
    if (ends_line && !open) ++line_;
}

void LineReader::finish() {
    if (pending_cr_ || raw_column_ > 0) {
        pending_cr_ = false;
        end_line();  // the last line, without a line end
    }
}

void LineReader::fail(std::string_view why) { error(texts::at_byte(name_, line_, raw_column_, why)); }

void LineReader::error(const std::string& message) {
    events_.failed(message);
    stop();
}

// --- Line ends: LF, CR LF and a lone CR each end a line.

void LineReader::raw(unsigned char byte) {
    if (pending_cr_) {
        pending_cr_ = false;
        end_line();
        if (stopped_ || byte == '\n') return;
    }
    ++raw_column_;
    switch (byte) {
        case '\n':
            end_line();
            return;
        case '\r':
            pending_cr_ = true;
            return;
        case 0:
            fail(texts::zero_byte);
            return;
        case ctrl_z:
            fail(texts::ctrl_z);
            return;
        default:
            decode(byte);
    }
}

void LineReader::end_line() {
    end_sequence();
    if (code_held_) {
        code_held_ = false;
        cell("\x01", 0);  // a Ctrl-A that ends the line stays, taking no room
    }
    if (stopped_) return;
    switch (state_) {
        case State::content:
            events_.text_ends();
            break;
        case State::percent:
            events_.percent_line();
            break;
        case State::start:
        case State::blank:
            events_.blank_line();
            break;
    }
    state_ = State::start;
    prefix_ = 0;
    leading_controls_.clear();
    column_ = 0;
    raw_column_ = 0;
    at_file_start_ = false;
    ++line_;
}

// --- Decoding to CP437. The byte after a Ctrl-A is the code's own and is
// taken as it is.

void LineReader::decode(unsigned char byte) {
    if (encoding_ == Encoding::cp437 || code_byte_next_) {
        code_byte_next_ = false;
        at_file_start_ = false;
        put(byte);
        return;
    }
    if (needed_ > 0) {
        if (unicode::is_continuation(byte)) {
            sequence_[length_ - needed_] = static_cast<char>(byte);
            if (--needed_ == 0) complete_sequence();
            return;
        }
        needed_ = 0;
        invalid();
    }
    if (byte < 0x80) {
        at_file_start_ = false;
        put(byte);
        if (byte == ctrl_a) code_byte_next_ = true;
    } else if (const std::size_t length = unicode::sequence_length(byte); length != 0) {
        sequence_[0] = static_cast<char>(byte);
        length_ = length;
        needed_ = length - 1;
    } else {
        invalid();
    }
}

void LineReader::complete_sequence() {
    if (const std::optional<unicode::Decoded> decoded = unicode::decode({sequence_.data(), length_})) {
        character(decoded->code_point);
    } else {
        invalid();  // an overlong form, a surrogate, or past the last code point
    }
}

// A sequence the line end cut short.
void LineReader::end_sequence() {
    code_byte_next_ = false;
    if (needed_ > 0) {
        needed_ = 0;
        invalid();
    }
}

void LineReader::character(char32_t c) {
    const bool first = at_file_start_;
    at_file_start_ = false;
    if (c == byte_order_mark && first) return;  // says only that the file is UTF-8
    if (const std::optional<std::string_view> text = stand_in(c)) {
        replace(c, *text);
    } else if (const std::optional<unsigned char> byte = display::cp437_from_unicode(c)) {
        put(*byte);
    } else {
        replace(c, "?");
    }
}

void LineReader::replace(char32_t c, std::string_view text) {
    events_.replaced(c, text);
    for (const char t : text) put(static_cast<unsigned char>(t));
}

void LineReader::invalid() {
    at_file_start_ = false;
    events_.not_utf8();
    put('?');
}

// --- The CP437 text of a line: blanks, characters and Ctrl-A codes.

void LineReader::put(unsigned char byte) {
    if (code_held_) {
        code_held_ = false;
        // The BBS shows nothing after it: the rest of the WUG, the footer
        // and the credit would be lost, as after a Ctrl-Z.
        if (byte == 'Z') {
            fail(texts::ctrl_a_z);
            return;
        }
        const std::array<char, 2> code{static_cast<char>(ctrl_a), static_cast<char>(byte)};
        // The columns the BBS gives the code: most take none, cursor
        // right its count, a glyph code one, the time and date eight.
        const std::string_view text(code.data(), code.size());
        cell(text, display::code_columns(byte));
        return;
    }
    if (byte == ctrl_a) {
        code_held_ = true;
    } else if (byte == ' ') {
        blank(1);
    } else if (byte == '\t') {
        blank(tab_stop - column_ % tab_stop);
    } else if ((byte == '\v' || byte == '\f') && state_ != State::content) {
        // Blank to the datafile's reader: a line of these and blanks
        // alone is a blank line, not an entry that shows nothing. Kept
        // for the line should text follow.
        leading_controls_ += static_cast<char>(byte);
        ++column_;
    } else {
        const char c = static_cast<char>(byte);
        cell({&c, 1}, 1);
    }
}

void LineReader::blank(std::size_t columns) {
    column_ += columns;
    switch (state_) {
        case State::start:
            state_ = State::blank;
            prefix_ += columns;
            break;
        case State::blank:
        case State::percent:
            prefix_ += columns;
            break;
        case State::content:
            events_.space(columns);
            break;
    }
}

void LineReader::cell(std::string_view bytes, std::size_t columns) {
    if (state_ != State::content) {
        if (state_ == State::start && percent_lines_ && bytes == "%") {
            state_ = State::percent;
            column_ += 1;
            return;
        }
        begin_content();
        if (stopped_) return;
    }
    column_ += columns;
    events_.cell(bytes, columns);
}

// The line has text.
void LineReader::begin_content() {
    const bool after_percent = state_ == State::percent;
    state_ = State::content;
    events_.text_begins(after_percent, prefix_, leading_controls_);
    leading_controls_.clear();
}

}  // namespace wug::wugmake
