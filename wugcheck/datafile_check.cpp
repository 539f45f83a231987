#include "wugcheck/datafile_check.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "datafile/entry_tally.h"
#include "datafile/format.h"
#include "datafile/text_reader.h"
#include "io/stdio_file.h"
#include "wugcheck/file_walk.h"
#include "wugcheck/line_feed.h"
#include "wugcheck/plain_lines.h"
#include "wugcheck/texts.h"

namespace wug::check {

namespace {

// Hands a file's bytes on unchanged and looks at how the file begins: its
// first word and its first line end.
class Sniffer final : public ByteSource {
  public:
    explicit Sniffer(ByteSource& file) : file_(file), lead_(1, 0, ends_, nullptr) {}

    ReadResult read(std::span<char> into) override {
        const ReadResult got = file_.read(into);
        if (got.failed()) {
            if (error_ == 0) error_ = got.error;
            return got;
        }
        if (got.size == 0) {
            lead_.end();
        } else if (looking_) {
            look({into.data(), got.size});
        }
        return got;
    }

    [[nodiscard]] const CountToken& token() const noexcept { return lead_.token(); }
    [[nodiscard]] LineEnd first_line_end() const noexcept { return ends_.first; }
    // The first word is read, and the first line end found or no longer
    // looked for: more bytes would change neither.
    [[nodiscard]] bool settled() const noexcept {
        return lead_.done() && (ends_.first != LineEnd::none || !looking_);
    }
    [[nodiscard]] int error() const noexcept { return error_; }

  private:
    // Past the first word, the first line end is looked for this far, no further.
    static constexpr std::uint64_t line_end_search = std::uint64_t{1} << 20;

    void look(std::string_view bytes) {
        std::size_t i = 0;
        if (!lead_.done()) {
            i = lead_.feed(bytes, offset_);
            offset_ += i;
            if (!lead_.done()) return;
        }
        for (; i < bytes.size() && looking_; ++i, ++offset_) {
            const char c = bytes[i];
            if (ends_.first != LineEnd::none || c == '\x1A' || offset_ - token().offset > line_end_search) {
                looking_ = false;
            } else if (c == '\n') {
                ends_.add(last_ == '\r' ? LineEnd::crlf : LineEnd::lf, 0);
            }
            last_ = c;
        }
    }

    ByteSource& file_;
    LineEndCounts ends_;
    LeadScanner lead_;
    std::uint64_t offset_ = 0;
    char last_ = '\0';
    bool looking_ = true;
    int error_ = 0;
};

// The reader's block: the feed has the file's block.
constexpr std::size_t reader_block_size = 4096;

// What a file line began as, which says what a piece later in it does.
enum class Role : std::uint8_t { count, preamble, separator, wug };

// Every chunk of the datafile in turn, with the raw facts about it: the
// findings that concern lines and WUGs.
class Walk final : public FileWalk {
  public:
    Walk(Layout layout, Report& report, const Surroundings& surroundings)
        : FileWalk(report), layout_(layout), surroundings_(surroundings), shown_(report, Place::wug) {}

    void chunk(const EntryWalk& walk, const RawTrail::Piece& piece) {
        const Chunk& chunk = walk.chunk();
        const std::string_view bytes = chunk.bytes();
        const bool chunk0 = std::exchange(first_chunk_, false);
        const bool continues = !chunk0 && !line_ended_;
        const bool ends_line = !bytes.empty() && bytes.back() == '\n';
        if (!continues) start_line(walk, piece, chunk0);
        if (role_ == Role::count && walk.separator()) ++count_line_separators_;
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
    // Multi-line: the separator lines among the chunks of the count line.
    [[nodiscard]] std::uint64_t count_line_separators() const noexcept { return count_line_separators_; }
    // Between two chunks, at the start of a line.
    [[nodiscard]] bool at_line_start() const noexcept { return !first_chunk_ && line_ended_; }

    // Multi-line: a plain line (plain_lines.h), `line` of the file, as
    // chunk() takes the one chunk it is, or false when it must go through
    // chunk() after all. Counts the separator lines and the last entry
    // with text for the walk and the tally. A WUG that begins in plain
    // lines is followed on the screen only in numbers until plain_done().
    bool plain_line(std::string_view text, std::uint64_t line, std::uint64_t& separators,
                    std::uint64_t& last_with_text) {
        // For plain text only a space is blank space.
        const bool blank = text.empty() || (text.front() == ' ' && is_blank(text));
        if (!text.empty() && is_separator(text.front())) {
            // The separator branch of multi_line(); the line before it
            // ended, so nothing is left open.
            role_ = Role::separator;
            ++separators;
            const std::uint64_t opened = entry_ + 1;
            if (opened == 1) {
                close_preamble(false);
            } else if (unshown_) {
                close_entry(opened - 1, [&] { return unshown_rows(); });
            } else {
                close_entry(opened - 1);
            }
            entry_ = opened;
            entry_line_ = line;
            entry_text_ = false;
            spill_ = false;
            // shown_.restart(), put off.
            unshown_ = true;
            unshown_lines_ = 0;
            unshown_first_ = 0;
        } else if (entry_ == 0) {
            role_ = Role::preamble;
            if (!blank) {
                if (preamble_lines_ == 0) preamble_line_ = line;
                ++preamble_lines_;
            }
        } else {
            if (!unshown_ && !shown_.plain()) return false;
            role_ = Role::wug;
            line_wug_ = entry_;
            if (!blank) {
                entry_text_ = true;
                last_with_text = entry_;
            }
            if (unshown_) {
                if (unshown_lines_ == 0) unshown_first_ = text.size();
                ++unshown_lines_;
            } else {
                shown_.plain_line(text);
            }
        }
        line_ = line;
        line_chunks_ = 1;
        line_chars_ = text.size();
        preamble_counted_ = role_ == Role::preamble && !blank;
        last_line_ = line;
        return true;
    }

    // The plain lines whose LFs are at ends[0] to ends[count - 1] of
    // `bytes`, the first beginning at `start` on line `first_line`, as
    // plain_line() takes each: returns how many were taken, fewer when one
    // must go through chunk() after all, and moves `start` past them.
    // Kept out of line: the loop has the registers to itself.
    [[gnu::noinline]] std::size_t plain_lines(const char* bytes, const std::uint32_t* ends, std::size_t count,
                                              std::size_t& start, std::uint64_t first_line,
                                              RawTrail::Passed& passed, std::uint64_t& separators,
                                              std::uint64_t& last_with_text) {
        std::size_t i = 0;
        while (i < count) {
            if (entry_ == 0 || !unshown_) {
                // The first line of a run, or before the first separator line.
                const std::size_t end = ends[i];
                const bool crlf = end > start && bytes[end - 1] == '\r';
                const std::size_t size = end - start - (crlf ? 1 : 0);
                if (size > plain_line_limit ||
                    !plain_line({bytes + start, size}, first_line + i, separators, last_with_text))
                    return i;
                passed.ends.add(crlf ? LineEnd::crlf : LineEnd::lf, first_line + i);
                ++passed.lines;
                passed.bytes += end + 1 - start;
                start = end + 1;
                ++i;
                continue;
            }
            // WUGs followed in numbers: plain_line() with its state at hand.
            Unshown wug{entry_, entry_line_, unshown_lines_, unshown_first_, entry_text_};
            std::size_t from = start;
            const std::size_t i0 = i;
            bool separator = false;
            std::size_t last_size = 0;
            std::uint64_t crlf_lines = 0;
            std::uint64_t first_lf = 0;
            std::uint64_t first_crlf = 0;
            for (; i < count; ++i) {
                const std::size_t end = ends[i];
                // An empty line's byte before the LF is no CR of its own:
                // its LF is looked at instead.
                const bool crlf = bytes[end - 1 + (end == from ? 1 : 0)] == '\r';
                const std::size_t size = end - from - (crlf ? 1 : 0);
                if (size > plain_line_limit) break;
                const std::uint64_t line = first_line + i;
                // The line end, when the line is empty.
                const char lead = bytes[from];
                separator = size != 0 && is_separator(lead);
                if (separator) {
                    close_unshown(wug);
                    ++separators;
                    wug = {wug.entry + 1, line, 0, 0, false};
                } else {
                    if (size != 0 && (lead != ' ' || !is_blank({bytes + from, size}))) {
                        wug.text = true;
                        last_with_text = wug.entry;
                    }
                    if (wug.lines == 0) wug.first = size;
                    ++wug.lines;
                }
                last_size = size;
                crlf_lines += crlf ? 1 : 0;
                if (crlf) {
                    if (first_crlf == 0) first_crlf = line;
                } else if (first_lf == 0) {
                    first_lf = line;
                }
                from = end + 1;
            }
            if (i != i0) {
                const std::size_t lines = i - i0;
                passed.ends.add({lines - crlf_lines, crlf_lines, first_lf, first_crlf,
                                 first_crlf == first_line + i0 ? LineEnd::crlf : LineEnd::lf});
                passed.lines += lines;
                passed.bytes += from - start;
            }
            const std::uint64_t entry = wug.entry;
            entry_line_ = wug.line;
            unshown_lines_ = wug.lines;
            unshown_first_ = wug.first;
            entry_text_ = wug.text;
            if (i != i0) {
                const std::uint64_t line = first_line + i - 1;
                role_ = separator ? Role::separator : Role::wug;
                line_wug_ = entry;
                line_ = line;
                line_chunks_ = 1;
                line_chars_ = last_size;
                preamble_counted_ = false;
                last_line_ = line;
            }
            entry_ = entry;
            start = from;
            if (i < count) return i;
        }
        return i;
    }

    // Groups of plain lines can be taken (PlainGrouper): a WUG begun in
    // plain lines is open, and where its rows are counted from, its first
    // line's columns change nothing.
    [[nodiscard]] bool groups_taken() {
        if (entry_ == 0 || !unshown_) return false;
        if (!first_checked_) {
            first_checked_ = true;
            const auto after_first = [&](std::size_t columns) {
                ShownText screen(report_, Place::wug);
                screen.restart(surroundings_.before());
                screen.plain_line(std::string_view(plain_glyphs.data(), columns));
                return screen.rows();
            };
            const ScreenState narrow = after_first(0);
            first_counts_ = false;
            for (std::size_t columns = 1; columns <= plain_line_limit; ++columns) {
                const ScreenState state = after_first(columns);
                if (state.row != narrow.row || state.column != narrow.column ||
                    state.widest != narrow.widest || state.used != narrow.used)
                    first_counts_ = true;
            }
        }
        return !first_counts_;
    }

    // What the grouper is told of the WUG open now; `bulk` false has it
    // hand on every WUG it closes.
    [[nodiscard]] PlainWugs open_wugs(bool bulk) {
        return {unshown_lines_, entry_text_, bulk ? tall_lines() : 1};
    }
    // Until they are, every WUG is handed on; the first with text checks them.
    [[nodiscard]] bool rows_checked() const { return rows_checked_; }

    // The lines of `run`, from line `first_line`, as plain_lines() takes
    // each: separator lines and text lines with text in WUGs followed in
    // numbers (groups_taken()), the first line's columns not counted. The
    // WUGs closed that are not in `records` have text and rows enough.
    void plain_groups(const PlainGroups& run, const PlainSeparator* records, std::uint64_t first_line,
                      RawTrail::Passed& passed, std::uint64_t& separators, std::uint64_t& last_with_text) {
        if (run.lines == 0) return;
        const std::uint64_t first_entry = entry_;
        for (std::size_t i = 0; i < run.records; ++i) {
            const PlainSeparator& wug = records[i];
            const std::uint64_t opened = wug.wug == 0 ? entry_line_ : first_line + wug.opened;
            close_unshown({first_entry + wug.wug, opened, wug.lines, 0, wug.text});
        }
        if (run.text) {
            last_with_text = first_entry + run.separators;
        } else {
            // Each WUG closed without text has its record.
            std::size_t i = run.records;
            for (std::uint64_t wug = run.separators; wug-- > 0;) {
                while (i > 0 && records[i - 1].wug > wug) --i;
                if (i > 0 && records[i - 1].wug == wug && !records[i - 1].text) continue;
                last_with_text = first_entry + wug;
                break;
            }
        }
        entry_ = first_entry + run.separators;
        separators += run.separators;
        if (run.separators != 0) {
            entry_line_ = first_line + run.opened;
            unshown_first_ = 0;
        }
        entry_text_ = run.text;
        unshown_lines_ = run.text_lines;
        const std::uint64_t last = first_line + run.lines - 1;
        const bool separator = run.separators != 0 && run.opened == run.lines - 1;
        role_ = separator ? Role::separator : Role::wug;
        line_wug_ = entry_;
        line_ = last;
        line_chunks_ = 1;
        line_chars_ = 0;  // read only of single-line files
        preamble_counted_ = false;
        last_line_ = last;

        // The run numbers its lines from 1, 0 for none.
        const auto file_line = [&](std::uint64_t line) { return line == 0 ? 0 : first_line + line - 1; };
        passed.ends.add({run.lines - run.crlf, run.crlf, file_line(run.first_lf), file_line(run.first_crlf),
                         run.first_crlf == 1 ? LineEnd::crlf : LineEnd::lf});
        passed.lines += run.lines;
        passed.bytes += run.taken;
    }

    // A WUG begun in plain lines and followed in numbers.
    struct Unshown {
        std::uint64_t entry;
        std::uint64_t line;   // of its separator line
        std::uint64_t lines;  // lines of it so far
        std::size_t first;    // its first line's columns
        bool text;
    };
    // close_entry() for such a WUG, which nothing spilled into.
    [[gnu::noinline]] void close_unshown(const Unshown& wug) {
        if (!wug.text) {
            report_.add(wug.line, Severity::warning, texts::empty_wug(wug.entry));
        } else {
            check_rows(wug.entry, wug.line, [&] { return plain_rows(wug.first, wug.lines); });
        }
    }

    // The plain lines are over: the screen is brought to where they left it.
    void plain_done() {
        if (!unshown_) return;
        unshown_ = false;
        shown_.restart(surroundings_.before());
        if (unshown_lines_ == 0) return;
        shown_.plain_line(std::string_view(plain_glyphs.data(), unshown_first_));
        for (std::uint64_t i = 1; i < unshown_lines_; ++i) shown_.plain_line({});
    }

  private:
    // Columns for plain_done(): only how many there are counts.
    static constexpr std::array<char, plain_line_limit> plain_glyphs = [] {
        std::array<char, plain_line_limit> glyphs{};
        glyphs.fill('x');
        return glyphs;
    }();
    static constexpr std::uint64_t remembered_lines = 8;

    // The least lines for which a WUG followed in numbers may take too many
    // rows, each fewer counted as plain_rows() counts them; 1 until the
    // rows are first checked, as that may be told.
    std::uint64_t tall_lines() {
        if (!rows_checked_) return 1;
        if (always_too_tall_) return UINT64_MAX;
        if (tall_lines_ == 0) {
            constexpr std::uint64_t most_counted = 4096;
            ShownText screen(report_, Place::wug);
            screen.restart(surroundings_.before());
            screen.plain_line({});
            std::uint64_t lines = 1;
            for (; lines < most_counted && surroundings_.rows(screen.rows()) <= screen_rows; ++lines) {
                screen.plain_line({});
            }
            tall_lines_ = lines;
        }
        return tall_lines_;
    }

    // The rows of the display with the WUG that is being followed in
    // numbers: as plain_done() would leave the screen, remembered for the
    // few lines most WUGs have.
    std::uint64_t unshown_rows() { return plain_rows(unshown_first_, unshown_lines_); }
    std::uint64_t plain_rows(std::size_t first, std::uint64_t lines) {
        const auto count = [&] {
            ShownText screen(report_, Place::wug);
            screen.restart(surroundings_.before());
            screen.plain_line(std::string_view(plain_glyphs.data(), first));
            for (std::uint64_t i = 1; i < lines; ++i) screen.plain_line({});
            return surroundings_.rows(screen.rows());
        };
        if (lines > remembered_lines) return count();
        std::uint64_t& rows = rows_of_plain_[first][lines - 1];
        if (rows == 0) rows = count();
        return rows;
    }

    void start_line(const EntryWalk& walk, const RawTrail::Piece& piece, bool chunk0) {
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
            } else if (role_ == Role::wug && single_width_ >= screen_columns) {
                report_.add(line_, Severity::warning, texts::wide_line(single_width_));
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

    void single_line(const EntryWalk& walk, const RawTrail::Piece& piece, bool continues) {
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
        check_rows(wug, piece.line, shown_.rows());
    }

    void flush_blank_run() {
        if (blank_run_ == 0) return;
        report_.add(blank_line_, Severity::warning,
                    texts::blank_lines(blank_run_, wug_range(blank_wug_, blank_wug_ + blank_run_ - 1)));
        blank_run_ = 0;
    }

    void multi_line(const EntryWalk& walk, const RawTrail::Piece& piece, bool continues, bool chunk0) {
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

    [[nodiscard]] std::string split_text(const RawTrail::Piece& piece, char mark) const {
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
        if (width >= screen_columns) report_.add(shown_line_, Severity::warning, texts::wide_line(width));
    }

    void close_preamble(bool no_separator) {
        if (preamble_lines_ == 0) return;
        report_.add(preamble_line_, Severity::warning, texts::preamble(preamble_lines_, no_separator));
        preamble_lines_ = 0;
    }

    // A WUG is over: at the separator line after it, or at the end of the
    // file when text follows the last separator line.
    void close_entry(std::uint64_t wug) {
        close_entry(wug, [&] { return surroundings_.rows(shown_.rows()); });
    }
    // With the rows the display takes, asked only when they are needed.
    template <class Rows>
    void close_entry(std::uint64_t wug, Rows rows) {
        if (spill_) report_.add(spill_line_, Severity::error, texts::separator_spill(wug, spill_blank_));
        spill_ = false;
        if (!entry_text_) {
            report_.add(entry_line_, Severity::warning, texts::empty_wug(wug));
        } else {
            check_rows(wug, entry_line_, rows);
        }
    }

    void check_rows(std::uint64_t wug, std::uint64_t line, const ScreenState& end) {
        check_rows(wug, line, [&] { return surroundings_.rows(end); });
    }
    template <class Rows>
    void check_rows(std::uint64_t wug, std::uint64_t line, Rows count_rows) {
        if (always_too_tall_) return;
        if (!rows_checked_) {
            // Surroundings too tall for any WUG are told once, not for each.
            rows_checked_ = true;
            RowCount one_line(surroundings_.before());
            one_line.feed("x\n");
            const std::uint64_t least = surroundings_.rows(one_line.state());
            if (least > screen_rows) {
                always_too_tall_ = true;
                report_.add(line, Severity::warning,
                            texts::always_too_tall(least, surroundings_.described()));
                return;
            }
        }
        const std::uint64_t rows = count_rows();
        if (rows > screen_rows) {
            report_.add(line, Severity::warning, texts::too_tall(wug, rows, surroundings_.described()));
        }
    }

    Layout layout_;
    const Surroundings& surroundings_;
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
    std::uint64_t count_line_separators_ = 0;

    // Whether a WUG's first line's columns change where the screen is after it.
    bool first_checked_ = false;
    bool first_counts_ = true;
    // A WUG begun in plain lines, not yet fed to shown_.
    bool unshown_ = false;
    std::uint64_t unshown_lines_ = 0;
    std::size_t unshown_first_ = 0;  // the first line's columns
    // The rows such a WUG takes by its first line's columns and its lines,
    // 0 until counted.
    std::array<std::array<std::uint64_t, remembered_lines>, plain_line_limit + 1> rows_of_plain_{};
    std::uint64_t tall_lines_ = 0;  // 0 until counted
};

// Takes the plain lines ahead in bulk, as many as follow one another.
constexpr std::size_t refill_below = 4096;
void pass_plain_lines(PlainFinder find, PlainGrouper group, bool bulk, LineFeed& feed, RawTrail& trail,
                      EntryWalk& entries, EntryTally& tally, Walk& walk) {
    std::uint64_t separators = 0;
    std::uint64_t last_with_text = 0;
    std::array<std::uint32_t, 128> ends{};
    std::array<PlainSeparator, 256> marks{};
    for (;;) {
        // The block is filled again only when little of it is left.
        const std::string_view bytes = feed.ahead(refill_below);
        std::size_t start = 0;
        RawTrail::Passed passed;
        if (walk.groups_taken()) {
            // A group at a time until the rows are checked, so that the WUGs
            // after it are taken in bulk.
            const std::size_t room = walk.rows_checked() || !bulk ? marks.size() : plain_record_room + 1;
            const PlainGroups run =
                group(bytes.data(), bytes.size(), walk.open_wugs(bulk), marks.data(), room);
            walk.plain_groups(run, marks.data(), trail.line(), passed, separators, last_with_text);
            start = run.taken;
            // Out of room for records, not out of plain lines.
            if (run.records + plain_record_room > room) {
                trail.pass(passed);
                feed.pass(start);
                continue;
            }
        }
        // Then line by line, until groups can be taken again.
        const char* rest = bytes.data() + start;
        const PlainScan scan = find(rest, bytes.size() - start, ends.data(), ends.size());
        std::size_t from = 0;
        const std::size_t taken =
            walk.plain_lines(rest, ends.data(), scan.lines, from, trail.line() + passed.lines, passed,
                             separators, last_with_text);
        start += from;
        trail.pass(passed);
        feed.pass(start);
        if (taken < scan.lines || scan.stopped || (start == 0 && feed.drained())) break;
    }
    walk.plain_done();
    entries.passed(separators);
    tally.passed(entries, last_with_text);
}

// Why the count line is wrong, or nothing when it is right.
std::optional<std::string> count_verdict(const CountToken& token, std::int16_t count, std::uint64_t wugs,
                                         std::uint64_t size) {
    if (!token.found) return texts::no_count_token(size == 0);
    if (!token.is_number()) return texts::no_count_line(token.head, token.size, wugs);
    // vornwug draws from WUGs 1 to |count|, -32768 giving 32768.
    const std::uint64_t draws = static_cast<std::uint64_t>(std::abs(static_cast<std::int32_t>(count)));
    // The number as written, when it is small enough to compare.
    constexpr std::uint64_t comparable_digits = 18;
    const bool written_fits = token.significant <= comparable_digits;
    const std::uint64_t written = written_fits && !token.digits.empty() ? std::stoull(token.digits) : 0;
    const bool changed = !written_fits || written != draws;
    if (draws == 0) return texts::zero_count(count_as_written(token, count), changed, wugs);
    if (!changed && draws == wugs) return std::nullopt;
    return texts::wrong_count(count_as_written(token, count), changed, count, draws, wugs);
}

}  // namespace

std::string count_as_written(const CountToken& token, std::int16_t count) {
    std::string shown = token.head;
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    }
    if (token.size > token.head.size()) shown += "...";
    if (!token.is_number()) return shown;
    const std::uint64_t draws = static_cast<std::uint64_t>(std::abs(static_cast<std::int32_t>(count)));
    const bool fits = token.significant <= 18;
    if (!fits || (token.digits.empty() ? 0 : std::stoull(token.digits)) != draws) {
        shown += " (read as " + std::to_string(count) + ")";
    }
    return shown;
}

DatafileResult check_datafile(const std::string& path, std::optional<Layout> layout,
                              const Surroundings& surroundings, Report& report, const ReadTuning& tuning) {
    DatafileResult result;
    const auto open = [&](StdioFile& file) {
        errno = 0;
        file = StdioFile::open_read(path);
        if (file.is_open()) return true;
        result.opened = false;
        result.error = errno == 0 ? ENOENT : errno;
        return false;
    };

    // First as wugsum reads it, as far as the end of the count token's line,
    // which shows how the file begins. From there on its chunks are the
    // walk's, whose separator lines make up the rest of wugsum's count.
    // Only a layout to be guessed needs the first separator line after it.
    std::uint64_t wugsum_lead = 0;
    bool wugsum_more = false;
    {
        StdioFile file;
        if (!open(file)) return result;
        Sniffer sniffer(file);
        TextReader reader(sniffer,
                          tuning.block_size == 0 ? TextReader::default_block_size : tuning.block_size);
        Chunk chunk;
        std::uint64_t line_ends = 0;
        bool past = false;  // the count token's line has ended
        bool over = false;  // so has the text
        // As wugsum reads it: the whole file.
        if (tuning.whole_wugsum_reading) wugsum_lead = reader.skip_separators(UINT64_MAX);
        while (!tuning.whole_wugsum_reading && !(past && sniffer.settled())) {
            if (!reader.read_chunk(chunk)) {
                over = true;
                break;
            }
            if (past) continue;
            if (chunk.is_separator()) ++wugsum_lead;
            if (chunk.bytes().back() == '\n') ++line_ends;
            const CountToken& token = sniffer.token();
            past = sniffer.settled() && token.found && line_ends >= token.line;
        }
        if (!layout && !over && wugsum_lead == 0 && !tuning.whole_wugsum_reading)
            wugsum_more = reader.skip_separators(1) != 0;
        if (reader.failed()) {
            result.error = sniffer.error();
            return result;
        }
        result.token = sniffer.token();
        result.first_line_end = sniffer.first_line_end();
    }
    result.layout =
        layout.value_or(wugsum_lead != 0 || wugsum_more ? Layout::multi_line : Layout::single_line);
    result.guessed = !layout;
    result.count_line = result.token.found ? result.token.line : 1;

    // Then as vornwug reads it. A file without a count line is read as if
    // it had one, which is what it needs and what would then be shown.
    std::string prefix;
    if (!result.token.is_number()) prefix = result.first_line_end == LineEnd::lf ? "0\n" : "0\r\n";
    StdioFile file;
    if (!open(file)) return result;
    const bool plain = tuning.plain_lines && result.layout == Layout::multi_line;
    LineFeed feed(file, tuning.block_size, plain);
    Walk walk(result.layout, report, surroundings);
    RawTrail trail(feed, prefix, true, walk);
    // The feed reads the file a block at a time and hands the reader a
    // line a read where plain lines are taken past it: a small block does.
    TextReader reader(trail, tuning.block_size == 0 ? reader_block_size : tuning.block_size);
    const std::int16_t count = reader.read_count_token();
    EntryWalk entries(reader, result.layout);
    EntryTally tally(result.layout);
    PlainFinder find = plain_finder(tuning.kernel);
    if (find == nullptr) find = plain_finder();
    PlainGrouper group = plain_grouper(tuning.kernel);
    if (group == nullptr) group = plain_grouper();
    for (;;) {
        if (plain && walk.at_line_start() && trail.drained() && !reader.at_end() && !reader.failed()) {
            pass_plain_lines(find, group, tuning.bulk_wugs, feed, trail, entries, tally, walk);
        }
        if (!entries.next()) break;
        const RawTrail::Piece piece = trail.follow(entries.chunk());
        tally.add(entries);
        walk.chunk(entries, piece);
    }
    Tail tail;
    if (!reader.failed()) tail = trail.finish();
    if (reader.failed() || trail.failed()) {
        result.error = trail.error() == 0 ? EIO : trail.error();
        return result;
    }
    walk.finish(tail, trail.line_ends());
    result.size = trail.file_bytes();
    result.wugs = tally.entries();
    if (prefix.empty()) result.count = count;

    if (result.layout == Layout::multi_line) {
        // wugsum's chunks of the count line and what is before it, then the walk's.
        const std::uint64_t wugsum_separators =
            tuning.whole_wugsum_reading
                ? wugsum_lead
                : (prefix.empty() ? wugsum_lead : 0) + entries.opened() - walk.count_line_separators();
        const std::uint64_t counted = multi_line_entries(wugsum_separators);
        if (counted != result.wugs) {
            if (tally.last_unclosed() && counted + 1 == result.wugs) {
                report.add(walk.last_line(), Severity::error, texts::unclosed(result.wugs, counted));
            } else {
                report.add(result.count_line, Severity::error, texts::wugsum_differs(counted, result.wugs));
            }
        }
    }
    result.count_error = count_verdict(result.token, result.count, result.wugs, result.size);
    return result;
}

}  // namespace wug::check
