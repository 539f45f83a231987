#include "wugcheck/datafile_check.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "datafile/entry_tally.h"
#include "datafile/format.h"
#include "io/memory_source.h"
#include "io/stdio_file.h"
#include "unicode/utf8.h"
#include "wugcheck/file_walk.h"
#include "wugcheck/texts.h"

namespace wug::wugcheck {

namespace {

// The bytes of the first word a message shows.
constexpr std::size_t shown_head = 64;

// vornwug draws from WUGs 1 to |count|, -32768 giving 32768.
std::uint64_t draws_of(std::int16_t count) {
    return static_cast<std::uint64_t>(std::abs(static_cast<std::int32_t>(count)));
}

// What a file line began as, which says what a piece later in it does.
enum class Role : std::uint8_t { count, preamble, separator, wug };

// Every chunk of the datafile in turn, with the raw facts about it: the
// findings that concern lines and WUGs.
class DatafileWalk final : public FileWalk {
  public:
    DatafileWalk(Layout layout, Report& report, const display::Surroundings& surroundings)
        : FileWalk(report), layout_(layout), surroundings_(surroundings), shown_(report, Place::wug) {}

    void chunk(const EntryWalk& walk, const Piece& piece) {
        const Chunk& chunk = walk.chunk();
        const std::string_view bytes = chunk.bytes();
        const bool chunk0 = std::exchange(first_chunk_, false);
        const bool continues = !chunk0 && !line_ended_;
        const bool ends_line = !bytes.empty() && bytes.back() == '\n';
        if (!continues) start_line(walk, piece, chunk0);
        ++line_chunks_;
        line_chars_ += bytes.size() - (ends_line ? 1 : 0);
        last_line_ = piece.line;
        if (layout_ == Layout::single_line) {
            single_line(walk, piece, continues);
        } else {
            multi_line(walk, piece, continues, chunk0);
        }
        line_ended_ = ends_line;
        if (ends_line) end_line();
    }

    void finish(const Tail& tail, const LineEndCounts& ends) {
        if (!first_chunk_ && !line_ended_) end_line();
        // Blank lines at the end of a single-line file are never drawn
        // when the count leaves them out, and it should.
        if (layout_ == Layout::multi_line) {
            if (entry_ == 0) {
                close_preamble(true);
            } else if (entry_text_) {
                close_entry(entry_);
            }
        }
        end_of_file(tail, ends);
    }

    [[nodiscard]] std::uint64_t last_line() const noexcept { return last_line_; }

  private:
    void start_line(const EntryWalk& walk, const Piece& piece, bool chunk0) {
        line_ = piece.line;
        line_chunks_ = 0;
        line_chars_ = piece.column;
        preamble_counted_ = false;
        if (chunk0) {
            role_ = Role::count;
            count_rest_from_ = piece.column;
        } else if (walk.separator()) {
            role_ = Role::separator;
        } else if (walk.entry() == 0) {
            role_ = Role::preamble;
        } else {
            role_ = Role::wug;
            line_wug_ = walk.entry();
        }
    }

    void end_line() {
        if (layout_ == Layout::single_line) {
            if (line_chunks_ >= 2) {
                report_.add(line_, Severity::error, long_line_text());
            } else if (role_ == Role::wug && single_width_ > screen_columns) {
                report_.add(line_, Severity::warning, texts::wide_line(single_width_, single_stand_in_));
            }
            return;
        }
        end_look();
    }

    [[nodiscard]] std::string long_line_text() const {
        if (role_ == Role::count) {
            return texts::long_count_line(line_chars_ - count_rest_from_, wug_range(1, line_chunks_ - 1));
        }
        return texts::long_single_line(line_chars_, wug_range(line_wug_, line_wug_ + line_chunks_ - 1));
    }

    void single_line(const EntryWalk& walk, const Piece& piece, bool continues) {
        const std::uint64_t wug = walk.entry();
        if (wug == 0) return;  // the rest of the count line
        const Chunk& chunk = walk.chunk();
        const std::string_view text = chunk.text();
        zero_byte(chunk.bytes(), piece);
        if (is_blank(text)) {
            // A blank piece of a long line is that line's trouble, told once.
            if (!continues || blank_run_ != 0) {
                if (blank_run_ == 0) {
                    blank_line_ = piece.line;
                    blank_wug_ = wug;
                }
                ++blank_run_;
            }
            single_width_ = 0;
            return;
        }
        flush_blank_run();
        shown_.restart(surroundings_.before());
        shown_.begin_line(piece.line, piece.column);
        shown_.feed(text);
        single_width_ = shown_.end_line();
        single_stand_in_ = shown_.at_stand_in();
        shown_.end_text();
        check_rows(wug, piece.line, shown_.rows());
    }

    void flush_blank_run() {
        if (blank_run_ == 0) return;
        report_.add(blank_line_, Severity::warning,
                    texts::blank_lines(blank_run_, wug_range(blank_wug_, blank_wug_ + blank_run_ - 1)));
        blank_run_ = 0;
    }

    void multi_line(const EntryWalk& walk, const Piece& piece, bool continues, bool chunk0) {
        const Chunk& chunk = walk.chunk();
        const std::string_view text = chunk.text();
        if (walk.separator()) {
            if (continues) report_.add(line_, Severity::error, split_text(piece, chunk.first()));
            end_look();
            if (walk.opened() == 1) {
                close_preamble(false);
            } else {
                close_entry(walk.opened() - 1);
            }
            entry_ = walk.opened();
            entry_line_ = piece.line;
            entry_text_ = false;
            spill_ = false;
            shown_.restart(surroundings_.before());
            return;
        }
        const std::uint64_t wug = walk.entry();
        if (wug == 0) {
            if (!chunk0 && role_ == Role::preamble && !preamble_counted_ && !is_blank(text)) {
                if (preamble_lines_ == 0) preamble_line_ = line_;
                ++preamble_lines_;
                preamble_counted_ = true;
            }
            return;
        }
        if (continues && role_ == Role::separator) {
            // The rest of an over-long separator line is shown.
            if (!spill_) spill_line_ = line_;
            spill_blank_ = (!spill_ || spill_blank_) && is_blank(text);
            spill_ = true;
        }
        if (!is_blank(text)) entry_text_ = true;
        zero_byte(chunk.bytes(), piece);
        if (!shown_.line_open()) {
            shown_.begin_line(piece.line, piece.column);
            shown_line_ = piece.line;
        }
        shown_.feed(text);
    }

    [[nodiscard]] std::string split_text(const Piece& piece, char mark) const {
        std::string effect;
        switch (role_) {
            case Role::wug:
                effect = texts::splits(line_wug_);
                break;
            case Role::separator:
                effect = texts::starts_after_empty(entry_ + 1, entry_);
                break;
            case Role::count:
            case Role::preamble:
                effect = texts::starts_early();
                break;
        }
        return texts::separator_piece(piece.column + 1, mark, effect);
    }

    void end_look() {
        if (!shown_.line_open()) return;
        const std::uint64_t width = shown_.end_line();
        if (width > screen_columns)
            report_.add(shown_line_, Severity::warning, texts::wide_line(width, shown_.at_stand_in()));
    }

    void close_preamble(bool no_separator) {
        if (preamble_lines_ == 0) return;
        report_.add(preamble_line_, Severity::warning, texts::preamble(preamble_lines_, no_separator));
        preamble_lines_ = 0;
    }

    // A WUG is over: at the separator line after it, or at the end of the
    // file when text follows the last separator line.
    void close_entry(std::uint64_t wug) {
        shown_.end_text();
        if (spill_) report_.add(spill_line_, Severity::error, texts::separator_spill(wug, spill_blank_));
        spill_ = false;
        if (!entry_text_) {
            report_.add(entry_line_, Severity::warning, texts::empty_wug(wug));
        } else {
            check_rows(wug, entry_line_, shown_.rows());
        }
    }

    void check_rows(std::uint64_t wug, std::uint64_t line, const display::ScreenState& end) {
        if (always_too_tall_) return;
        if (!rows_checked_) {
            // Surroundings too tall for any WUG are told once, not for each.
            rows_checked_ = true;
            display::RowCount one_line(surroundings_.before());
            one_line.feed("x\n");
            const std::uint64_t least = surroundings_.rows(one_line.state());
            if (least > screen_rows) {
                always_too_tall_ = true;
                report_.add(line, Severity::warning,
                            texts::always_too_tall(least, surroundings_.described()));
                return;
            }
        }
        const std::uint64_t rows = surroundings_.rows(end);
        if (rows > screen_rows) {
            report_.add(line, Severity::warning, texts::too_tall(wug, rows, surroundings_.described()));
        }
    }

    Layout layout_;
    const display::Surroundings& surroundings_;
    ShownText shown_;
    std::uint64_t shown_line_ = 0;

    bool first_chunk_ = true;
    bool line_ended_ = true;
    std::uint64_t last_line_ = 1;

    // The file line being read.
    std::uint64_t line_ = 0;
    std::uint64_t line_chunks_ = 0;
    std::uint64_t line_chars_ = 0;
    Role role_ = Role::count;
    std::uint64_t line_wug_ = 0;
    std::uint64_t count_rest_from_ = 0;

    // Single-line.
    std::uint64_t single_width_ = 0;
    bool single_stand_in_ = false;  // its width has a value at its stand-in
    std::uint64_t blank_run_ = 0;
    std::uint64_t blank_line_ = 0;
    std::uint64_t blank_wug_ = 0;

    // Multi-line.
    std::uint64_t entry_ = 0;
    std::uint64_t entry_line_ = 0;
    bool entry_text_ = false;
    bool spill_ = false;
    bool spill_blank_ = true;
    std::uint64_t spill_line_ = 0;
    std::uint64_t preamble_lines_ = 0;
    std::uint64_t preamble_line_ = 0;
    bool preamble_counted_ = false;

    bool rows_checked_ = false;
    bool always_too_tall_ = false;
};

// What the lines after the count line say of the layout, whichever the
// file is read in. A multi-line file opens and closes with separator lines,
// and most of the WUGs between them hold text; a single-line one neither
// opens nor closes with one (it may have none), or has too few for WUGs
// that fit a screen. A single-line file with one quote that begins with ;
// does not look multi-line.
class LayoutSigns {
  public:
    void add(const Chunk& chunk) noexcept {
        const bool separator = chunk.is_separator();
        if (!separator && is_blank(chunk.text())) return;
        if (!seen_) opens_ = separator;
        seen_ = true;
        closes_ = separator;
        if (separator) {
            if (separators_ != 0 && text_since_) ++filled_;
            ++separators_;
            text_since_ = false;
        } else {
            ++text_;
            text_since_ = true;
        }
    }

    [[nodiscard]] bool looks_multi_line() const noexcept {
        return opens_ && closes_ && separators_ >= 2 && 2 * filled_ > separators_ - 1;
    }
    [[nodiscard]] bool looks_single_line() const noexcept {
        return text_ != 0 && ((!opens_ && !closes_) || text_ > screen_rows * separators_);
    }

    [[nodiscard]] std::uint64_t separators() const noexcept { return separators_; }
    [[nodiscard]] std::uint64_t text() const noexcept { return text_; }
    [[nodiscard]] bool opens_or_closes() const noexcept { return opens_ || closes_; }

  private:
    bool seen_ = false;
    bool opens_ = false;
    bool closes_ = false;
    std::uint64_t separators_ = 0;
    std::uint64_t text_ = 0;
    std::uint64_t filled_ = 0;  // separator lines after the first with text since the one before
    bool text_since_ = false;
};

// What the bytes say of the machine and the editor the file came from, read
// chunk after chunk as wugsum reads them: lines that end in CR alone, a
// UTF-8 byte order mark, and text that is all UTF-8 with characters beyond
// ASCII, which CP437 shows otherwise.
class EncodingSigns {
  public:
    static constexpr std::string_view bom_bytes = "\xEF\xBB\xBF";

    void add(std::string_view bytes, std::uint64_t line, bool first) {
        if (first && bytes.starts_with(bom_bytes)) {
            bom_ = true;
            bytes.remove_prefix(bom_bytes.size());
        }
        if (line != line_) {
            line_ = line;
            if (example_line_ == 0) line_bytes_.clear();
        }
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')) {
                ++lone_crs_;
                if (i + 1 < bytes.size() && (bytes[i + 1] == ';' || bytes[i + 1] == '*')) ++cr_separators_;
            }
            utf8_byte(byte, line_bytes_.size() + i);
        }
        if (example_line_ == 0 || example_line_ == line) {
            const std::size_t room = example_most - std::min(example_most, line_bytes_.size());
            line_bytes_.append(bytes.substr(0, room));
        }
    }

    [[nodiscard]] bool bom() const noexcept { return bom_; }
    [[nodiscard]] std::uint64_t lone_crs() const noexcept { return lone_crs_; }
    [[nodiscard]] bool separators_after_crs() const noexcept { return cr_separators_ != 0; }
    [[nodiscard]] bool utf8() const noexcept { return valid_ && need_ == 0 && example_line_ != 0; }
    [[nodiscard]] std::uint64_t example_line() const noexcept { return example_line_; }
    // A piece of that line, from a character's start to a character's end,
    // with the first character beyond ASCII in it.
    [[nodiscard]] std::string_view example() const noexcept {
        std::string_view text(line_bytes_);
        const std::size_t end_of_line = text.find_first_of("\r\n");
        text = text.substr(0, end_of_line);
        // From the line's start, or from a word's some way before it.
        std::size_t from = example_at_ > 28 ? example_at_ - 12 : 0;
        if (from > 0) {
            const std::size_t space = text.find(' ', from);
            from = space < example_at_ ? space + 1 : from;
        }
        while (from > 0 && continuation(text[from])) --from;
        text.remove_prefix(std::min(from, text.size()));
        if (text.size() > example_size) {
            std::size_t end = example_size;
            while (end > 0 && continuation(text[end])) --end;
            text = text.substr(0, end);
        }
        return text;
    }

  private:
    static constexpr std::size_t example_most = 512;
    static constexpr std::size_t example_size = 40;

    static bool continuation(char c) noexcept {
        return unicode::is_continuation(static_cast<unsigned char>(c));
    }

    // `at`: where the byte lies on its line.
    void utf8_byte(unsigned char byte, std::size_t at) {
        if (!valid_) return;
        if (need_ > 0) {
            if (!unicode::is_continuation(byte)) {
                valid_ = false;
                return;
            }
            --need_;
            return;
        }
        if (byte < 0x80) return;
        const std::size_t length = unicode::sequence_length(byte);
        if (length == 0) {
            valid_ = false;
            return;
        }
        need_ = static_cast<unsigned>(length - 1);
        if (example_line_ == 0) {
            example_line_ = line_;
            example_at_ = at;
        }
    }

    bool bom_ = false;
    std::uint64_t lone_crs_ = 0;
    std::uint64_t cr_separators_ = 0;
    bool valid_ = true;
    unsigned need_ = 0;
    std::uint64_t line_ = 0;
    std::string line_bytes_;  // of the example's line, or of the line being read
    std::uint64_t example_line_ = 0;
    std::size_t example_at_ = 0;
};

// Why the count line is wrong, or nothing when it is right.
std::optional<std::string> count_verdict(const CountToken& token, std::int16_t count, std::uint64_t wugs,
                                         std::uint64_t size) {
    if (!token.found) return texts::no_count_token(size == 0);
    if (!token.is_number()) return texts::no_count_line(token.head, token.size, wugs);
    const std::uint64_t draws = draws_of(count);
    const bool changed = token.written != draws;
    if (draws == 0) return texts::zero_count(count_as_written(token, count), changed, wugs);
    if (!changed && draws == wugs) return std::nullopt;
    return texts::wrong_count(count_as_written(token, count), changed, count, draws, wugs);
}

}  // namespace

std::string count_as_written(const CountToken& token, std::int16_t count) {
    std::string shown = token.head.substr(0, shown_head);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    if (token.size > shown.size()) shown += "...";
    if (token.is_number() && token.written != draws_of(count))
        shown += " (read as " + std::to_string(count) + ")";
    return shown;
}

DatafileResult check_datafile(const std::string& path, std::optional<Layout> layout,
                              const display::Surroundings& surroundings, Report& report) {
    DatafileResult result;
    const auto open = [&](StdioFile& file) {
        errno = 0;
        file = StdioFile::open_read(path);
        if (file.is_open()) return true;
        result.opened = false;
        result.error = errno == 0 ? ENOENT : errno;
        return false;
    };

    // First as wugsum reads it, chunk by chunk from the first byte: its
    // count, the separator lines the layout is guessed from, and what the
    // text mode hides of the file's lines.
    std::uint64_t separators = 0;
    LineTracker lines;
    Tail tail;
    // Lone CRs in the blank space before the first word, which vornwug's
    // reading takes with the count token rather than as chunks.
    std::vector<std::uint64_t> lead_lone_crs;
    EncodingSigns encoding;
    {
        StdioFile file;
        if (!open(file)) return result;
        TextReader reader(file);
        Chunk chunk;
        bool in_lead = true;
        bool first = true;
        while (reader.read_chunk(chunk)) {
            if (chunk.is_separator()) ++separators;
            const Piece piece = lines.follow(chunk);
            encoding.add(chunk.bytes(), piece.line, std::exchange(first, false));
            if (in_lead) {
                const std::string_view bytes = chunk.bytes();
                const std::size_t word = bytes.find_first_not_of(" \t\n\v\f\r");
                in_lead = word == std::string_view::npos;
                if (bytes.substr(0, word).find('\r') != std::string_view::npos)
                    lead_lone_crs.push_back(piece.line);
            }
        }
        tail = read_tail(reader, lines.line());
        if (reader.failed()) {
            result.error = reader.error();
            return result;
        }
        result.size = reader.source_bytes();
    }
    result.first_line_end = lines.ends().first;
    // A file whose lines end in CR alone is one line to the reading, its
    // separator lines none: what it was made as shows after the CRs.
    const std::uint64_t line_ends = lines.ends().lf + lines.ends().crlf;
    result.mac = encoding.lone_crs() >= 2 && encoding.lone_crs() > line_ends;
    const bool multi = result.mac ? encoding.separators_after_crs() : separators != 0;
    result.layout = layout.value_or(multi ? Layout::multi_line : Layout::single_line);
    result.guessed = !layout;
    result.bom = encoding.bom();
    const std::string mend = texts::wugmake_mend(result.layout, report.name());
    if (result.mac) {
        report.add(1, Severity::error, texts::mac_line_ends(encoding.lone_crs(), line_ends, mend));
    }
    if (result.bom) report.add(1, Severity::error, texts::byte_order_mark(mend));
    if (encoding.utf8()) {
        report.add(encoding.example_line(), Severity::warning, texts::utf8_text(encoding.example(), mend));
    }

    // Then as vornwug reads it: the count token, then the entries. A file
    // without a count line is read as if it had one, which is what it needs
    // and what would then be shown; its first word is still the one told.
    StdioFile file;
    if (!open(file)) return result;
    TextReader file_reader(file);
    result.token = file_reader.read_count_token();
    if (file_reader.failed()) {
        result.error = file_reader.error();
        return result;
    }
    result.count_line = result.token.found ? result.token.line : 1;
    LineTracker chunk_lines(result.token.line, result.token.offset - result.token.column);
    StdioFile again;
    std::optional<PrefixedSource> prefixed;
    std::optional<TextReader> prefixed_reader;
    if (result.token.is_number()) {
        result.count = result.token.value;
    } else {
        if (!open(again)) return result;
        prefixed.emplace(result.first_line_end == LineEnd::lf ? "0\n" : "0\r\n", again);
        prefixed_reader.emplace(*prefixed);
        (void)prefixed_reader->read_count_token();
        // The count line put in front is line 0.
        chunk_lines = LineTracker(0, 0);
    }
    TextReader& reader = prefixed_reader ? *prefixed_reader : file_reader;

    DatafileWalk walk(result.layout, report, surroundings);
    if (!prefixed) {
        for (const std::uint64_t line : lead_lone_crs) walk.lone_cr(line);
    }
    EntryWalk entries(reader, result.layout);
    EntryTally tally(result.layout);
    LayoutSigns signs;
    bool count_rest = true;  // the first chunk is what follows the count on its line
    while (entries.next()) {
        const Chunk& chunk = entries.chunk();
        const Piece piece = chunk_lines.follow(chunk);
        if (chunk.has_lone_cr()) walk.lone_cr(piece.line);
        tally.add(entries);
        walk.chunk(entries, piece);
        if (!std::exchange(count_rest, false)) signs.add(chunk);
    }
    if (reader.failed()) {
        result.error = reader.error();
        return result;
    }
    walk.finish(tail, lines.ends());
    result.wugs = tally.entries();

    if (result.layout == Layout::multi_line) {
        const std::uint64_t counted = multi_line_entries(separators);
        if (counted != result.wugs) {
            if (tally.last_unclosed() && counted + 1 == result.wugs) {
                report.add(walk.last_line(), Severity::error, texts::unclosed(result.wugs, counted));
            } else {
                report.add(result.count_line, Severity::error, texts::wugsum_differs(counted, result.wugs));
            }
        }
    }
    // A layout given that the file does not look like is told; a guessed
    // one only keeps a count from being put right for it.
    if (result.layout == Layout::single_line && signs.looks_multi_line()) {
        result.layout_doubtful = true;
        if (layout) {
            report.add(result.count_line, Severity::warning, texts::looks_multi_line(signs.separators()));
        }
    } else if (result.layout == Layout::multi_line && signs.looks_single_line()) {
        result.layout_doubtful = true;
        if (layout) {
            report.add(result.count_line, Severity::warning,
                       texts::looks_single_line(signs.text(), signs.separators(), signs.opens_or_closes()));
        }
    }
    result.count_error = count_verdict(result.token, result.count, result.wugs, result.size);
    return result;
}

}  // namespace wug::wugcheck
