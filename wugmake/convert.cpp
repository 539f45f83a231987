#include "wugmake/convert.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "datafile/entries.h"
#include "datafile/format.h"
#include "datafile/text_reader.h"
#include "display/cp437_from_unicode.h"
#include "display/line_width.h"
#include "wugmake/printable_run.h"
#include "wugmake/texts.h"
#include "wugmake/wrap.h"

namespace wug::wugmake {

namespace {

constexpr std::size_t block_size = std::size_t{64} * 1024;
constexpr unsigned char ctrl_a = 0x01;
constexpr unsigned char ctrl_z = 0x1A;
constexpr std::size_t tab_stop = 8;
constexpr char32_t byte_order_mark = 0xFEFF;
constexpr std::size_t code_points = 0x110000;

// Characters CP437 lacks that have a stand-in in ASCII, or that show
// nothing and are left out. Everything else it lacks becomes ?.
struct StandIn {
    char32_t first;
    char32_t last;
    std::string_view text;
};

// In order, so that a lookup can halve its way to the entry. CP437 has the
// no-break space as 0xFF, but only the ASCII space is blank to the wrapping
// and the trimming of trailing spaces, and 0xFF shows as a letter wherever
// the caller's terminal is not CP437; every other entry is a character
// CP437 lacks.
constexpr auto stand_ins = std::to_array<StandIn>({
    {0x00A0, 0x00A0, " "},    // no-break space
    {0x00A6, 0x00A6, "|"},    // broken bar
    {0x00A8, 0x00A8, "\""},   // diaeresis
    {0x00A9, 0x00A9, "(c)"},  // copyright sign
    {0x00AD, 0x00AD, ""},     // soft hyphen: shown only where a word breaks, and none breaks here
    {0x00AE, 0x00AE, "(R)"},  // registered sign
    {0x00AF, 0x00AF, "-"},    // macron
    {0x00B3, 0x00B3, "3"},    // superscript three (CP437 has only the two)
    {0x00B4, 0x00B4, "'"},    // acute accent
    {0x00B8, 0x00B8, ","},    // cedilla
    {0x00B9, 0x00B9, "1"},    // superscript one
    {0x00BE, 0x00BE, "3/4"},  // three quarters (CP437 has only a half and a quarter)
    {0x00C0, 0x00C3, "A"},    // A with grave, acute, circumflex, tilde
    {0x00C8, 0x00C8, "E"},    // E with grave
    {0x00CA, 0x00CB, "E"},    // E with circumflex, diaeresis
    {0x00CC, 0x00CF, "I"},    // I with grave, acute, circumflex, diaeresis
    {0x00D0, 0x00D0, "D"},    // eth
    {0x00D2, 0x00D5, "O"},    // O with grave, acute, circumflex, tilde
    {0x00D7, 0x00D7, "x"},    // multiplication sign
    {0x00D8, 0x00D8, "O"},    // O with stroke
    {0x00D9, 0x00DB, "U"},    // U with grave, acute, circumflex
    {0x00DD, 0x00DD, "Y"},    // Y with acute
    {0x00DE, 0x00DE, "Th"},   // thorn
    {0x00E3, 0x00E3, "a"},    // a with tilde
    {0x00F0, 0x00F0, "d"},    // eth
    {0x00F5, 0x00F5, "o"},    // o with tilde
    {0x00F8, 0x00F8, "o"},    // o with stroke
    {0x00FD, 0x00FD, "y"},    // y with acute
    {0x00FE, 0x00FE, "th"},   // thorn
    {0x0132, 0x0132, "IJ"},   // ligature IJ
    {0x0133, 0x0133, "ij"},   // ligature ij
    {0x0149, 0x0149, "'n"},   // n preceded by apostrophe
    {0x0152, 0x0152, "OE"},   // ligature OE
    {0x0153, 0x0153, "oe"},   // ligature oe
    {0x01E2, 0x01E2, "AE"},   // AE with macron
    {0x01E3, 0x01E3, "ae"},   // ae with macron
    {0x01FC, 0x01FC, "AE"},   // AE with acute
    {0x01FD, 0x01FD, "ae"},   // ae with acute
    {0x1E9E, 0x1E9E, "SS"},   // capital sharp s
    {0x2002, 0x200A, " "},    // en space, em space and the other fixed-width spaces
    {0x200B, 0x200D, ""},     // zero-width space and joiners: nothing to show
    {0x2010, 0x2013, "-"},    // hyphens, figure dash, en dash
    {0x2014, 0x2015, "--"},   // em dash, horizontal bar
    {0x2018, 0x201B, "'"},    // single quotes
    {0x201C, 0x201F, "\""},   // double quotes
    {0x2026, 0x2026, "..."},  // ellipsis
    {0x202F, 0x202F, " "},    // narrow no-break space
    {0x2032, 0x2032, "'"},    // prime
    {0x2033, 0x2033, "\""},   // double prime
    {0x2039, 0x2039, "<"},    // single angle quotes, left
    {0x203A, 0x203A, ">"},    // and right
    {0x2060, 0x2060, ""},     // word joiner
    {0x2212, 0x2212, "-"},    // minus sign
    {0xFEFF, 0xFEFF, ""},     // a byte order mark inside the text
});

// Latin letters with marks (accents, cedillas, strokes, hooks) that CP437
// lacks, each written as the plain letter: the letter at position i of
// `letters` stands for the code point first + i. In order too, and apart
// from the stand-ins above, which are looked up first.
struct LetterRun {
    char32_t first;
    std::string_view letters;
};

constexpr auto letter_runs = std::to_array<LetterRun>({
    // Latin Extended-A, from A with macron to dotless i.
    {0x0100, "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIi"},
    // J with circumflex to n with caron, kra as k.
    {0x0134, "JjKkkLlLlLlLlLlNnNnNn"},
    // Eng to o with double acute.
    {0x014A, "NnOoOoOo"},
    // R with acute to long s.
    {0x0154, "RrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs"},
    // Latin Extended-B: the horned O and U of Vietnamese, the carons of
    // Pinyin, and the letters of Romanian with a comma below.
    {0x01A0, "Oo"},
    {0x01AF, "Uu"},
    {0x01CD, "AaIiOoUuUuUuUuUu"},
    {0x01DE, "AaAa"},
    {0x01E4, "GgGgKkOoOo"},
    {0x01F0, "j"},
    {0x01F4, "Gg"},
    {0x01F8, "NnAa"},
    {0x01FE, "Oo"},
    {0x0200, "AaAaEeEeIiIiOoOoRrRrUuUuSsTt"},
    // Latin Extended Additional: A with ring below to z with line below,
    // then Vietnamese.
    {0x1E00,
     "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFfGgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMmMmMmNnNnNnNnOoOoOoOo"
     "PpPpRrRrRrRrSsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVvWwWwWwWwWwXxXxYyZzZzZz"},
    {0x1E96, "htwyas"},
    {0x1EA0, "AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEeEeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOoOoOoUuUuUuUuUuUuUuYyYyYyYy"},
});

constexpr char32_t last_of(const StandIn& s) { return s.last; }
constexpr char32_t last_of(const LetterRun& r) {
    return r.first + static_cast<char32_t>(r.letters.size()) - 1;
}

// The entry whose first code point is the last one not above c, if c is in it.
template <class Table>
constexpr const typename Table::value_type* entry_for(const Table& table, char32_t c) {
    const auto after =
        std::upper_bound(table.begin(), table.end(), c,
                         [](char32_t code_point, const auto& e) { return code_point < e.first; });
    if (after == table.begin()) return nullptr;
    const auto* entry = &*(after - 1);
    return c <= last_of(*entry) ? entry : nullptr;
}

template <class Table>
constexpr bool in_order(const Table& table) {
    for (std::size_t i = 1; i < table.size(); ++i) {
        if (table[i].first <= last_of(table[i - 1])) return false;
    }
    return true;
}

constexpr bool apart() {
    for (const StandIn& s : stand_ins) {
        for (char32_t c = s.first; c <= s.last; ++c) {
            if (entry_for(letter_runs, c) != nullptr) return false;
        }
    }
    return true;
}

static_assert(in_order(stand_ins) && in_order(letter_runs) && apart());

std::optional<std::string_view> stand_in(char32_t code_point) {
    if (const StandIn* s = entry_for(stand_ins, code_point)) return s->text;
    if (const LetterRun* r = entry_for(letter_runs, code_point))
        return r->letters.substr(code_point - r->first, 1);
    return std::nullopt;
}

// How a UTF-8 sequence begins: the lead byte's bits of the code point, the
// continuation bytes to come, and the smallest code point that many may
// spell (a smaller one is an overlong form).
struct Utf8Lead {
    std::uint32_t bits;
    int continuation;
    std::uint32_t smallest;
};

std::optional<Utf8Lead> utf8_lead(unsigned char byte) noexcept {
    if (byte >= 0xC2 && byte <= 0xDF) return Utf8Lead{byte & 0x1Fu, 1, 0x80};
    if (byte >= 0xE0 && byte <= 0xEF) return Utf8Lead{byte & 0x0Fu, 2, 0x800};
    if (byte >= 0xF0 && byte <= 0xF4) return Utf8Lead{byte & 0x07u, 3, 0x10000};
    return std::nullopt;
}

bool is_continuation(unsigned char byte) noexcept { return (byte & 0xC0u) == 0x80u; }

// A whole sequence spells a character: not overlong, not a surrogate, not
// past the last code point.
bool is_character(std::uint32_t c, std::uint32_t smallest) noexcept {
    return c >= smallest && (c < 0xD800 || c > 0xDFFF) && c <= 0x10FFFF;
}

enum class LineState { start, blank, percent, content };

// The text of a datafile whose lines end in CR alone, as the datafile's
// reader takes it: each CR an LF. A CR LF, should one be among them, stays
// one line end.
class LoneCrAsLf final : public ByteSource {
  public:
    explicit LoneCrAsLf(ByteSource& in) : in_(in) {}
    ReadResult read(std::span<char> into) override {
        for (;;) {
            const ReadResult got = in_.read(into);
            if (got.failed() || got.size == 0) return got;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < got.size; ++i) {
                const char byte = into[i];
                const bool after_cr = std::exchange(after_cr_, byte == '\r');
                if (byte == '\n' && after_cr) continue;
                into[kept++] = byte == '\r' ? '\n' : byte;
            }
            // A read of the LF of a CR LF alone gives nothing, which is no end.
            if (kept > 0) return {kept, 0};
        }
    }

  private:
    ByteSource& in_;
    bool after_cr_ = false;
};

// The start of a line that holds only printable ASCII and tabs, which the
// whole-line way takes: the kernel where one runs.
const PrintableFinder line_text =
    printable_run_kernels().empty() ? printable_run : printable_run_kernels().front();

// One input read through: line ends, decoding, the format's entries and the
// wrapping, byte by byte. `detect` reads only for a `%` line and says
// nothing.
class FileReader final : public LineOut {
  public:
    FileReader(const TextRules& rules, Format format, std::string_view name, EntrySink* sink,
               Reporter* report, Figures& figures, std::vector<bool>* reported)
        : rules_(rules),
          format_(format),
          name_(name),
          sink_(sink),
          report_(report),
          figures_(figures),
          reported_(reported),
          detect_(sink == nullptr),
          wrapper_(rules.columns, *this) {}

    bool read(ByteSource& in, std::span<char> block) {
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
        return ok_;
    }

    // A datafile, chunk by chunk as vornwug reads it from after the count:
    // the chunks an entry shows are its text, line ends and all; the rest
    // (what is left of the count line, text before the first separator
    // line) is passed over, and each separator line ends the entry before
    // it as a % line would.
    // A single-line datafile's chunks are each an entry of their own (a
    // reader made for Format::lines), a piece of a long line too.
    bool read_datafile(ByteSource& in, DatafileText datafile) {
        LoneCrAsLf mac(in);
        TextReader text(datafile.cr_alone ? static_cast<ByteSource&>(mac) : in);
        (void)text.read_count_token();
        EntryWalk walk(text, datafile.single_line ? Layout::single_line : Layout::multi_line);
        while (!stopped_ && walk.next()) {
            const Chunk& chunk = walk.chunk();
            if (walk.entry() != 0) {
                take(chunk.text());
                if (datafile.single_line && chunk.line_end() == LineEnd::none) pass_over(false, false);
            } else {
                pass_over(walk.separator(), chunk.line_end() != LineEnd::none);
            }
        }
        if (text.failed()) {
            error(texts::cannot_be_read(name_, text.error()));
            return false;
        }
        if (!stopped_) finish();
        return ok_;
    }

    [[nodiscard]] bool found_percent_line() const noexcept { return found_; }

    // A datafile line the wrapping made: past its first, each goes on the
    // input line.
    void line(std::string_view cp437) override { emit(cp437, wrapper_.pieces() > 0); }

  private:
    // The bytes of a read, as raw() takes them one by one, but a line that
    // whole_line() takes at once.
    void take(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size() && !stopped_) {
            // At the very start of a line, nothing of it taken yet.
            if (raw_column_ == 0 && state_ == LineState::start && !pending_cr_ && needed_ == 0 &&
                !code_byte_next_ && !code_held_ && leading_controls_.empty()) {
                const std::size_t used = whole_line(bytes.substr(i));
                if (used > 0) {
                    i += used;
                    continue;
                }
            }
            raw(static_cast<unsigned char>(bytes[i]));
            ++i;
        }
    }

    // A whole line of printable ASCII, spaces and tabs, its line end in the
    // block, that is blank, a % line, or fits on one datafile line as it
    // stands: taken as the rules below take it a byte at a time, with the
    // wrapping left out, as it would change nothing. Returns the bytes taken
    // with the line end, 0 when the line is not one of these.
    std::size_t whole_line(std::string_view rest) {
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
            blank_line();
        } else if (first == 0 && format_ == Format::percent && text[0] == '%') {
            // Text after the % makes it an entry's line, which goes the long way.
            if (text.find_first_not_of(' ', 1) != std::string_view::npos) return 0;
            percent_line();
        } else if (!take_text(text, first)) {
            return 0;
        }
        // The line state is as the line found it, at its very start.
        at_file_start_ = false;
        ++line_;
        return after;
    }

    // A line's text that has a character at `first`, when it fits on one
    // datafile line: false, with nothing taken, when it does not.
    bool take_text(std::string_view text, std::size_t first) {
        const std::string_view shown = text.substr(0, text.find_last_not_of(' ') + 1);
        // The indentation stays; a separator mark with none before it gets a
        // space, as the wrapping gives it.
        const bool lead = first == 0 && is_separator(shown[0]);
        const std::size_t width = shown.size() + (lead ? 1 : 0);
        if (width > rules_.columns || width > Wrapper::max_bytes) return false;
        if (detect_) return true;
        enter_entry();
        if (stopped_) return true;
        if (lead) {
            led_.assign(1, ' ');
            led_ += shown;
            emit(led_, false);
        } else {
            emit(shown, false);
        }
        if (stopped_) return true;
        if (format_ == Format::lines) in_entry_ = false;
        return true;
    }

    // A datafile's chunk that no entry shows. A line whose first pieces an
    // entry showed ends where such a chunk begins; its line was counted
    // then.
    void pass_over(bool separator, bool ends_line) {
        const bool open = pending_cr_ || raw_column_ > 0;
        if (open) {
            pending_cr_ = false;
            end_line();
            if (stopped_) return;
        }
        if (separator) percent_line();
        if (ends_line && !open) ++line_;
    }

    // --- Line ends: LF, CR LF and a lone CR each end a line.

    void raw(unsigned char byte) {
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

    void end_line() {
        end_sequence();
        if (code_held_) {
            code_held_ = false;
            cell("\x01", 0);  // a Ctrl-A that ends the line stays, taking no room
        }
        if (stopped_) return;
        switch (state_) {
            case LineState::content:
                end_content();
                break;
            case LineState::percent:
                percent_line();
                break;
            case LineState::start:
            case LineState::blank:
                blank_line();
                break;
        }
        state_ = LineState::start;
        prefix_ = 0;
        leading_controls_.clear();
        column_ = 0;
        raw_column_ = 0;
        at_file_start_ = false;
        ++line_;
    }

    void finish() {
        if (pending_cr_ || raw_column_ > 0) {
            pending_cr_ = false;
            end_line();  // the last line, without a line end
        }
        if (stopped_ || detect_) return;
        in_entry_ = false;
        if (empty_in_file_ > 0) report_->note(texts::empty_skipped(name_, first_empty_line_, empty_in_file_));
    }

    // --- Decoding to CP437. The byte after a Ctrl-A is the code's own and is
    // taken as it is.

    void decode(unsigned char byte) {
        if (rules_.encoding == Encoding::cp437 || code_byte_next_) {
            code_byte_next_ = false;
            at_file_start_ = false;
            put(byte);
            return;
        }
        if (needed_ > 0) {
            if (is_continuation(byte)) {
                code_point_ = (code_point_ << 6) | (byte & 0x3Fu);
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
        } else if (const std::optional<Utf8Lead> lead = utf8_lead(byte)) {
            code_point_ = lead->bits;
            needed_ = lead->continuation;
            smallest_ = lead->smallest;
        } else {
            invalid();
        }
    }

    void complete_sequence() {
        if (!is_character(code_point_, smallest_)) {
            invalid();
            return;
        }
        character(static_cast<char32_t>(code_point_));
    }

    // A sequence the line end cut short.
    void end_sequence() {
        code_byte_next_ = false;
        if (needed_ > 0) {
            needed_ = 0;
            invalid();
        }
    }

    void character(char32_t c) {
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

    void replace(char32_t c, std::string_view text) {
        if (!detect_) {
            ++figures_.replaced;
            if (reported_->empty()) reported_->resize(code_points);
            if (!(*reported_)[c]) {
                (*reported_)[c] = true;
                report_->note(texts::not_in_cp437(name_, line_, c, text));
            }
        }
        for (const char t : text) put(static_cast<unsigned char>(t));
    }

    void invalid() {
        at_file_start_ = false;
        if (!detect_) {
            ++figures_.replaced;
            if (!invalid_reported_) {
                invalid_reported_ = true;
                report_->note(texts::not_utf8(name_, line_));
            }
        }
        put('?');
    }

    // --- The CP437 text of a line: blanks, characters and Ctrl-A codes.

    void put(unsigned char byte) {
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
        } else if ((byte == '\v' || byte == '\f') && state_ != LineState::content) {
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

    void blank(std::size_t columns) {
        column_ += columns;
        switch (state_) {
            case LineState::start:
                state_ = LineState::blank;
                prefix_ += columns;
                break;
            case LineState::blank:
            case LineState::percent:
                prefix_ += columns;
                break;
            case LineState::content:
                if (!detect_) wrapper_.space(columns);
                break;
        }
    }

    void cell(std::string_view bytes, std::size_t columns) {
        if (state_ != LineState::content) {
            if (state_ == LineState::start && format_ == Format::percent && bytes == "%") {
                state_ = LineState::percent;
                column_ += 1;
                return;
            }
            begin_content();
            if (stopped_) return;
        }
        column_ += columns;
        if (detect_) return;
        if (!wrapper_.cell(bytes, columns)) {
            const bool moves = bytes.size() == 2 && static_cast<unsigned char>(bytes[1]) >= 0x7F;
            fail(moves ? texts::wide_cursor_move(columns, rules_.columns)
                       : texts::wide_code(columns, rules_.columns));
        }
    }

    // The line has text: it belongs to an entry.
    void begin_content() {
        const LineState was = state_;
        state_ = LineState::content;
        if (detect_) return;
        enter_entry();
        if (stopped_) return;
        wrapper_.begin();
        if (was == LineState::percent) (void)wrapper_.cell("%", 1);
        if (prefix_ > 0) wrapper_.space(prefix_);
        for (const char c : leading_controls_) (void)wrapper_.cell({&c, 1}, 1);
        leading_controls_.clear();
    }

    // A line with text is in an entry: a new one, or the one going on, with
    // the blank lines kept back before it.
    void enter_entry() {
        if (format_ == Format::lines || !in_entry_) {
            start_entry();
        } else {
            for (; pending_blanks_ > 0 && !stopped_; --pending_blanks_) emit("", false);
        }
    }

    void end_content() {
        if (!detect_) {
            wrapper_.end();
            if (wrapper_.pieces() > 1) ++figures_.lines_wrapped;
        }
        if (format_ == Format::lines) in_entry_ = false;
    }

    // --- Entries.

    void start_entry() {
        in_entry_ = true;
        pending_blanks_ = 0;
        ++figures_.entries;
        if (!sink_->begin_entry({name_, line_})) stop();
    }

    void percent_line() {
        if (detect_) {
            found_ = true;
            stopped_ = true;
            return;
        }
        if (in_entry_) {
            in_entry_ = false;  // blank lines at its end are dropped
        } else if (seen_percent_) {
            empty_entry();
        }
        seen_percent_ = true;
    }

    void blank_line() {
        if (detect_) return;
        switch (format_) {
            case Format::percent:
            case Format::datafile:
                if (in_entry_) ++pending_blanks_;
                break;
            case Format::lines:
                empty_entry();
                break;
            case Format::paragraphs:
                in_entry_ = false;
                break;
        }
    }

    void empty_entry() {
        ++figures_.entries;
        ++figures_.empty;
        if (empty_in_file_++ == 0) first_empty_line_ = line_;
    }

    void emit(std::string_view cp437, bool wrapped) {
        if (!stopped_ && !sink_->line(cp437, wrapped)) stop();
    }

    // --- Errors.

    void error(const std::string& message) {
        if (!detect_) report_->error(message);
        stop();
    }

    void fail(std::string_view why) { error(texts::at_byte(name_, line_, raw_column_, why)); }

    void stop() {
        ok_ = false;
        stopped_ = true;
    }

    const TextRules& rules_;
    Format format_;
    std::string_view name_;
    EntrySink* sink_;
    Reporter* report_;
    Figures& figures_;
    std::vector<bool>* reported_;
    bool detect_;
    Wrapper wrapper_;

    bool ok_ = true;
    bool stopped_ = false;
    bool found_ = false;

    std::uint64_t line_ = 1;
    std::size_t raw_column_ = 0;  // bytes of this line so far, for messages
    bool pending_cr_ = false;

    bool at_file_start_ = true;
    bool code_byte_next_ = false;
    int needed_ = 0;
    std::uint32_t code_point_ = 0;
    std::uint32_t smallest_ = 0;
    bool invalid_reported_ = false;

    LineState state_ = LineState::start;
    std::size_t prefix_ = 0;        // blank columns at the start of the line, after any %
    std::string leading_controls_;  // VT and FF among them, in order
    std::size_t column_ = 0;        // for tab stops
    bool code_held_ = false;        // a Ctrl-A, waiting for its code byte

    std::string led_;       // a line given its leading space
    std::string expanded_;  // a line with its tabs as blanks
    bool in_entry_ = false;
    bool seen_percent_ = false;
    std::uint64_t pending_blanks_ = 0;
    std::uint64_t empty_in_file_ = 0;
    std::uint64_t first_empty_line_ = 0;
};

}  // namespace

bool Converter::convert(ByteSource& in, std::string_view name, Format format, DatafileText datafile) {
    if (format == Format::datafile) {
        if (datafile.single_line) report_.note(texts::single_line_datafile(name));
        if (datafile.cr_alone) report_.note(texts::cr_line_ends(name));
        if (datafile.utf8) report_.note(texts::utf8_datafile(name, datafile.marked));
        TextRules as_shown = rules_;
        as_shown.encoding = datafile.utf8 ? Encoding::utf8 : Encoding::cp437;
        FileReader reader(as_shown, datafile.single_line ? Format::lines : format, name, &sink_, &report_,
                          figures_, &reported_);
        return reader.read_datafile(in, datafile);
    }
    std::vector<char> block(block_size);
    FileReader reader(rules_, format, name, &sink_, &report_, figures_, &reported_);
    return reader.read(in, block);
}

namespace {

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
    int needed = 0;
    std::uint32_t code_point = 0;
    std::uint32_t smallest = 0;
    for (;;) {
        const ReadResult got = in.read(block);
        if (got.failed()) return false;
        if (got.size == 0) return beyond_ascii && needed == 0;
        for (const char c : std::string_view(block.data(), got.size)) {
            const auto byte = static_cast<unsigned char>(c);
            if (needed > 0) {
                if (!is_continuation(byte)) return false;
                code_point = (code_point << 6) | (byte & 0x3Fu);
                if (--needed == 0 && !is_character(code_point, smallest)) return false;
            } else if (byte == ctrl_z) {
                return beyond_ascii;
            } else if (byte >= 0x80) {
                const std::optional<Utf8Lead> lead = utf8_lead(byte);
                if (!lead) return false;
                beyond_ascii = true;
                code_point = lead->bits;
                needed = lead->continuation;
                smallest = lead->smallest;
            }
        }
    }
}

bool has_percent_lines(ByteSource& in, Encoding encoding) {
    std::vector<char> block(block_size);
    Figures unused;
    const TextRules rules{encoding, Wrapper::max_bytes};
    FileReader reader(rules, Format::percent, "", nullptr, nullptr, unused, nullptr);
    (void)reader.read(in, block);
    return reader.found_percent_line();
}

}  // namespace wug::wugmake
