#include "wugmake/format_guess.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "datafile/format.h"
#include "unicode/utf8.h"
#include "wugmake/line_reader.h"

namespace wug::wugmake {

namespace {

constexpr unsigned char ctrl_z = 0x1A;

// Reads as a conversion would as far as the first line holding only %, and
// takes nothing else of what it finds.
class PercentLineSearch final : public LineEvents {
  public:
    explicit PercentLineSearch(Encoding encoding) : lines_(encoding, true, "", *this) {}

    bool found(ByteSource& in) {
        (void)lines_.read(in);
        return found_;
    }

  private:
    void percent_line() override {
        found_ = true;
        lines_.stop();
    }
    void blank_line() override {}
    void text_begins(bool /*after_percent*/, std::size_t /*blanks*/, std::string_view /*controls*/) override {
    }
    void space(std::size_t /*columns*/) override {}
    void cell(std::string_view /*bytes*/, std::size_t /*columns*/) override {}
    void text_ends() override {}
    bool whole_line(std::string_view /*text*/, std::size_t /*first*/) override { return true; }
    void replaced(char32_t /*c*/, std::string_view /*text*/) override {}
    void not_utf8() override {}
    void failed(const std::string& /*message*/) override {}

    LineReader lines_;
    bool found_ = false;
};

// The header strfile writes before a collection's offsets: a 32-bit
// big-endian version (1 or 2), four more 32-bit fields of which the last
// holds a few flag bits, and the delimiter character in four bytes.
bool is_fortune_index(std::string_view head) noexcept {
    constexpr std::size_t header_size = 24;
    constexpr std::size_t delimiter_at = 20;
    if (head.size() < header_size) return false;
    const auto byte = [head](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    const bool version = byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && (byte(3) == 1 || byte(3) == 2);
    const bool flags = byte(16) == 0 && byte(17) == 0 && byte(18) == 0;
    const unsigned char delimiter = byte(delimiter_at);
    return version && flags && delimiter > ' ' && delimiter < 0x7F && byte(21) == 0 && byte(22) == 0 &&
           byte(23) == 0;
}

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";

// A first line that holds a count alone (blanks before it, as a count
// field has, and after it, and a byte order mark before all), then a
// separator line, or with `single_line` any line.
std::optional<DatafileText> datafile_head(std::string_view head, bool single_line) noexcept {
    DatafileText found;
    std::size_t i = 0;
    if (head.starts_with(utf8_mark)) {
        found.marked = true;
        found.utf8 = true;
        i = utf8_mark.size();
    }
    const auto skip_blanks = [&] {
        while (i < head.size() && (head[i] == ' ' || head[i] == '\t')) ++i;
    };
    skip_blanks();
    if (i < head.size() && (head[i] == '-' || head[i] == '+')) ++i;
    const std::size_t digits = i;
    while (i < head.size() && head[i] >= '0' && head[i] <= '9') ++i;
    if (i == digits) return std::nullopt;
    skip_blanks();
    if (i < head.size() && head[i] == '\r') {
        ++i;
        found.cr_alone = i >= head.size() || head[i] != '\n';
    }
    if (!found.cr_alone) {
        if (i >= head.size() || head[i] != '\n') return std::nullopt;
        ++i;
    }
    if (i >= head.size()) return std::nullopt;
    if (!is_separator(head[i])) {
        if (!single_line) return std::nullopt;
        found.single_line = true;
    }
    return found;
}

}  // namespace

Content content_of(std::string_view head, bool single_line) noexcept {
    if (head.find('\0') != std::string_view::npos) {
        return is_fortune_index(head) ? Content::fortune_index : Content::binary;
    }
    return datafile_head(head, single_line) ? Content::datafile : Content::text;
}

DatafileText datafile_text(std::string_view head, bool single_line) noexcept {
    return datafile_head(head, single_line).value_or(DatafileText{});
}

bool holds_utf8(ByteSource& in) {
    std::vector<char> block(block_size);
    bool beyond_ascii = false;
    std::array<char, 4> sequence{};  // a sequence begun: its bytes so far
    std::size_t length = 0;
    std::size_t gathered = 0;
    for (;;) {
        const ReadResult got = in.read(block);
        if (got.failed()) return false;
        if (got.size == 0) return beyond_ascii && gathered == length;
        for (const char c : std::string_view(block.data(), got.size)) {
            const auto byte = static_cast<unsigned char>(c);
            if (gathered < length) {
                if (!unicode::is_continuation(byte)) return false;
                sequence[gathered++] = c;
                if (gathered == length && !unicode::decode({sequence.data(), length})) return false;
            } else if (byte == ctrl_z) {
                return beyond_ascii;
            } else if (byte >= 0x80) {
                length = unicode::sequence_length(byte);
                if (length == 0) return false;
                beyond_ascii = true;
                sequence[0] = c;
                gathered = 1;
            }
        }
    }
}

bool has_percent_lines(ByteSource& in, Encoding encoding) {
    PercentLineSearch search(encoding);
    return search.found(in);
}

}  // namespace wug::wugmake
