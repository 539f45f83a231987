/*
 * Measures the rows and line widths that display text takes on the screen and reports codes that
 * upset the display. A parser turns text into actions, from which ScreenFollow keeps the row and
 * the rows used. RowCount needs only those rows; ShownText sends each event to a width for the
 * line and a row count for the whole text, and picks out the Ctrl-A codes itself. For each text
 * ShownText expects restart(), then begin_line(), feed() and end_line() line by line, then
 * end_text(). Surroundings adds the rows shown before and after a WUG.
 */
#include "wugcheck/screen.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <utility>

#include "datafile/text_reader.h"
#include "display/frame.h"
#include "display/line_width.h"
#include "display/parser.h"
#include "io/stdio_file.h"
#include "wugcheck/texts.h"

namespace wug::wugcheck {

namespace {

// wugcheck measures the stand-ins wugview shows without samples.
const display::Samples& no_samples() {
    // Static, so that it stays alive for the parsers it is handed to.
    static const display::Samples samples;
    return samples;
}

// The rows a line takes that reached `widest` columns: a line that fills the
// 80th column wraps, as the line end then moves down once more.
constexpr std::uint64_t rows_of_ended(std::uint64_t widest) noexcept { return widest / screen_columns + 1; }
// A line not yet ended has not moved the cursor down: 80 columns still take one row and 81 take
// two, where an ended line of 80 takes two. An empty one takes none.
constexpr std::uint64_t rows_of_open(std::uint64_t widest) noexcept {
    return widest == 0 ? 0 : (widest - 1) / screen_columns + 1;
}

}  // namespace

// Rows in use, followed through the parser's screen actions. A clear screen
// starts the count again; moves to an absolute row are told apart, since
// text followed from an unknown row can only be counted from where it began.
class ScreenFollow final : public display::Handler {
  public:
    explicit ScreenFollow(const ScreenState& from) : row_(from.row), used_(from.used) {
        // The width is rebuilt by replaying moves: right to the widest column, back to the left
        // edge, then right to the cursor's column. A state with widest 50 and column 10 thus keeps
        // both, and a line begun in one text can go on in the next.
        width_.action(display::Action::cursor_right, static_cast<unsigned>(from.widest));
        width_.action(display::Action::carriage_return, 1);
        if (from.column != 0)
            width_.action(display::Action::cursor_right, static_cast<unsigned>(from.column));
    }
    void glyphs(std::string_view cp437) override { width_.glyphs(cp437); }
    void attributes(const display::Attributes& /*now*/) override {}
    void action(display::Action what, unsigned count) override {
        switch (what) {
            case display::Action::new_line:
                new_line();
                break;
            case display::Action::conditional_new_line:
                if (width_.column() != 0) new_line();
                break;
            case display::Action::blank_line:
                // Ends the line if the cursor is within one, then adds an empty line unless the
                // last line was already empty. "abc" moves down twice, "abc" with its line ended
                // moves down once, and a second blank_line in a row does nothing.
                if (width_.column() != 0) new_line();
                if (ended_column_ != 0) new_line();
                break;
            case display::Action::carriage_return:
                // Noted before the return sets the column to 0, so that blank_line still knows the
                // row had text on it.
                ended_column_ = width_.column();
                width_.action(what, count);
                break;
            case display::Action::clear_screen:
                clear();
                break;
            case display::Action::home:
                // The row is left first, while width_ still knows how wide the old line was; only
                // then does home take the column back.
                move_to_row(0, true);
                width_.action(display::Action::home, 1);
                break;
            case display::Action::line_feed:
                // Goes down past all the rows the line has wrapped onto, but keeps the column,
                // unlike new_line().
                move_to_row(row_ + rows_of_ended(width_.widest()), false);
                break;
            case display::Action::cursor_up:
                // The min stops the unsigned row at 0 when the cursor is already on the top row.
                move_to_row(row_ - std::min<std::uint64_t>(row_, 1), false);
                break;
            default:
                width_.action(what, count);
                break;
        }
    }
    void ansi(const display::AnsiSequence& sequence) override {
        // A parameter that is absent or 0 counts as 1, as is usual for ANSI cursor moves.
        const std::uint64_t first =
            std::max<std::uint64_t>(1, sequence.params.empty() ? 0 : sequence.params[0]);
        switch (sequence.final) {
            case 'J':
                // Only parameter 2 erases the whole screen; the partial erases leave the row count
                // as it is.
                if (!sequence.params.empty() && sequence.params[0] == 2) clear();
                break;
            case 'H':
            case 'f':
                // ANSI rows start at 1 and row_ at 0.
                move_to_row(first - 1, true);
                break;
            case 'A':
                move_to_row(row_ - std::min(row_, first), false);
                break;
            case 'B':
                move_to_row(row_ + first, false);
                break;
            default:
                break;
        }
        // The width gets the sequence too, after the row move, so that any change of column
        // applies to the new row.
        width_.ansi(sequence);
    }

    [[nodiscard]] std::size_t cursor_column() const override { return width_.column(); }

    [[nodiscard]] ScreenState state() const {
        return {row_, width_.column(), width_.widest(),
                std::max(used_, row_ + rows_of_open(width_.widest()))};
    }
    // Since the count began: whether the screen was cleared, or the cursor
    // sent to a row counted from the top, and the rows used before that.
    [[nodiscard]] bool cleared() const noexcept { return cleared_; }
    [[nodiscard]] bool placed() const noexcept { return placed_; }
    [[nodiscard]] std::uint64_t used_before_placed() const noexcept { return used_before_placed_; }

  private:
    void new_line() {
        ended_column_ = width_.column();
        row_ += rows_of_ended(width_.widest());
        // row_ is now the number of rows above the cursor, which is also how many are in use:
        // ending the first line of 30 columns gives row 1 and 1 row used.
        used_ = std::max(used_, row_);
        width_.reset();
    }
    // Unlike move_to_row(), this forgets the rows used so far, as nothing of them is left on the
    // screen.
    void clear() {
        row_ = 0;
        used_ = 0;
        cleared_ = true;
        width_.reset();
    }
    // To another row, keeping the column.
    void move_to_row(std::uint64_t row, bool absolute) {
        // Counts the open line before leaving it, since the reset below forgets how wide it was.
        used_ = std::max(used_, row_ + rows_of_open(width_.widest()));
        // Only the first absolute move splits the count: what came before is relative to an
        // unknown starting row, what comes after is counted from the top. After a clear the row is
        // known, so no split is needed.
        if (absolute && !placed_ && !cleared_) {
            placed_ = true;
            used_before_placed_ = used_;
            used_ = 0;
        }
        const std::size_t column = width_.column();
        width_.reset();
        // The column is put back on the new row as a move to the right. The widest column there
        // starts from it, not from the width of the old row.
        if (column != 0) width_.action(display::Action::cursor_right, static_cast<unsigned>(column));
        row_ = row;
    }

    display::LineWidth width_;
    std::uint64_t row_;
    std::uint64_t used_;
    std::size_t ended_column_ = 0;  // where the last line ended: 0 for an empty one
    bool cleared_ = false;
    bool placed_ = false;
    std::uint64_t used_before_placed_ = 0;
};

// The parser keeps a reference to its handler, so the two stay together.
struct RowCount::Parts {
    explicit Parts(const ScreenState& from) : follow(from) { parser.use_at_codes(no_samples()); }
    // Declared before the parser, which is built with a reference to it.
    ScreenFollow follow;
    display::Parser parser{follow};
};

RowCount::RowCount() : RowCount(ScreenState{}) {}

RowCount::RowCount(const ScreenState& from) : parts_(std::make_unique<Parts>(from)) {}

// Defined here, where Parts is a complete type, as unique_ptr needs that to delete it.
RowCount::~RowCount() = default;

// The parser keeps its state between calls, so a text may be fed in pieces cut anywhere.
void RowCount::feed(std::string_view shown) { parts_->parser.feed(shown); }

ScreenState RowCount::state() const { return parts_->follow.state(); }

const ScreenFollow& RowCount::follow() const { return parts_->follow; }

// One parse of the shown text for both the width of its lines and the
// rows of the whole.
struct ShownText::Parts final : public display::Handler {
    explicit Parts(std::function<void(const display::AtCode&, std::uint64_t)> found)
        : follow(ScreenState{}), at_code_found(std::move(found)) {
        parser.use_at_codes(no_samples());
    }

    void glyphs(std::string_view cp437) override {
        width.glyphs(cp437);
        follow.glyphs(cp437);
    }
    void attributes(const display::Attributes& /*now*/) override {}
    void action(display::Action what, unsigned count) override {
        // Both get every action: begin_line() resets this width for each line, while follow runs
        // on through the whole text.
        width.action(what, count);
        follow.action(what, count);
    }
    void ansi(const display::AnsiSequence& sequence) override {
        width.ansi(sequence);
        follow.ansi(sequence);
    }
    void at_code(const display::AtCode& code, std::uint64_t offset) override { at_code_found(code, offset); }
    [[nodiscard]] std::size_t cursor_column() const override { return width.column(); }

    display::LineWidth width;
    ScreenFollow follow;
    std::function<void(const display::AtCode&, std::uint64_t)> at_code_found;
    display::Parser parser{*this};
};

ShownText::ShownText(Report& report, Place place)
    : report_(report),
      place_(place),
      parts_(std::make_unique<Parts>(
          [this](const display::AtCode& code, std::uint64_t offset) { at_code(code, offset); })) {}

ShownText::~ShownText() = default;

// fed_ goes back to 0 along with the parser, because at_code() subtracts offsets taken from the
// two. The line's own fields are left to begin_line(), which has to come before the next feed().
void ShownText::restart(const ScreenState& from) {
    parts_->parser.reset();
    // Assigned in place, so the handler still forwards to the same member.
    parts_->follow = ScreenFollow(from);
    toggled_off_.clear();
    sysop_only_.clear();
    ended_ = false;
    fed_ = 0;
}

// `column` is the number of characters before the text on its line, so a line fed from its start
// passes 0.
void ShownText::begin_line(std::uint64_t line, std::uint64_t column) {
    line_ = line;
    at_ = column;
    ctrl_a_pending_ = false;
    parts_->width.reset();
    line_open_ = true;
    // Ties the parser's running offset to this line, so that at_code() can turn an offset into a
    // column.
    line_offset_ = fed_;
    line_column_ = column;
    at_stand_in_ = false;
}

void ShownText::feed(std::string_view shown) {
    std::size_t i = 0;
    if (ctrl_a_pending_ && !shown.empty()) {
        // The byte after a Ctrl-A is its code, whatever it is.
        ctrl_a_pending_ = false;
        // The Ctrl-A was the last byte of the previous feed, so its own column was kept in
        // ctrl_a_at_. The search then starts at 1, or a code byte that is itself a Ctrl-A would be
        // taken for a new one.
        code(static_cast<unsigned char>(shown[0]), ctrl_a_at_);
        i = 1;
    }
    // The parser takes the text up to each Ctrl-A before its code is
    // looked at, so that what the @-codes before it do (@EOF@) is known
    // and the findings come in the order of the text.
    std::size_t parsed = 0;
    for (;;) {
        // "ab^AXcd^AY" reaches the parser as "ab", "^AXcd" and "^AY": each piece starts with the
        // Ctrl-A whose code has just been looked at.
        i = shown.find(display::ctrl_a_byte, i);
        if (i == std::string_view::npos) break;
        parts_->parser.feed(shown.substr(parsed, i - parsed));
        fed_ += i - parsed;
        parsed = i;
        // Columns in messages start at 1: with at_ 0 and the Ctrl-A at index 2, it is column 3.
        ctrl_a_at_ = at_ + i + 1;
        if (i + 1 == shown.size()) {
            ctrl_a_pending_ = true;
            break;
        }
        code(static_cast<unsigned char>(shown[i + 1]), ctrl_a_at_);
        // Skips the code byte as well, so two Ctrl-As in a row are one code and not the start of
        // two.
        i += 2;
    }
    parts_->parser.feed(shown.substr(parsed));
    fed_ += shown.size() - parsed;
    at_ += shown.size();
}

void ShownText::at_code(const display::AtCode& found, std::uint64_t offset) {
    if (ended_) return;
    // With the line starting at offset 100 and column 0, a code at offset 104 is in column 5. A
    // code that began before this line is put at the line's start.
    const std::uint64_t at = line_column_ + (offset >= line_offset_ ? offset - line_offset_ : 0) + 1;
    if (found.kind == display::AtKind::value && !display::width_is_fixed(found)) at_stand_in_ = true;
    if (found.kind == display::AtKind::runs) {
        // The name is a view into the code as written, so one byte back is its opening @ and
        // `length` covers the whole code.
        report_.add(line_, Severity::warning,
                    texts::runs_something(at, std::string_view(found.name.data() - 1, found.length)));
    } else if (found.kind == display::AtKind::control && found.control == display::Control::eof) {
        // From here on both at_code() and code() ignore what follows, until restart(). In the
        // footer this is only a warning.
        ended_ = true;
        report_.add(line_, place_ == Place::footer ? Severity::warning : Severity::error,
                    texts::at_ends_display(at, place_));
    } else if (found.kind == display::AtKind::control && found.control == display::Control::ctrl_a) {
        // @!X@ turns the rainbow on as Ctrl-A X does.
        if (found.argument.find_first_of("Xx") != std::string_view::npos) {
            rainbow_ = {'@', line_, at};
            // Copied, because end_text() quotes it after the fed text may be gone.
            rainbow_code_ = std::string(found.name.data() - 1, found.length);
        }
    } else if (found.kind == display::AtKind::section && found.section == display::Section::sysonly) {
        // Each one turns the display for other callers off or on again.
        if (sysop_only_.empty()) {
            // The list holds one entry at most: the first code adds it, the second clears it, the
            // third adds its own place. What is left in end_text() is the code that had no
            // partner.
            sysop_only_.push_back({'@', line_, at});
        } else {
            sysop_only_.clear();
        }
    }
}

void ShownText::code(unsigned char byte, std::uint64_t at) {
    // Nothing after a Ctrl-A Z is shown, its codes included.
    if (ended_) return;
    if (byte == '\n') {
        // The line ended right after the Ctrl-A, within the same feed or at the start of the next;
        // a line fed without its LF is caught by end_line().
        report_.add(line_, Severity::warning, texts::code_at_line_end(at));
        return;
    }
    switch (display::code_kind(byte)) {
        case display::CodeKind::unknown: {
            const char shown = static_cast<char>(byte);
            report_.add(line_, Severity::warning, texts::unknown_code(at, std::string_view(&shown, 1)));
            break;
        }
        case display::CodeKind::screen:
            // A header may clear the screen without a finding.
            if (display::clears_screen(byte) && place_ != Place::header) {
                report_.add(line_, Severity::warning,
                            place_ == Place::wug ? texts::clears_wug(at) : texts::clears_footer(at));
            }
            break;
        case display::CodeKind::end:
            ended_ = true;
            report_.add(line_, place_ == Place::footer ? Severity::warning : Severity::error,
                        texts::ends_display(at, place_));
            break;
        case display::CodeKind::include:
            report_.add(line_, Severity::warning, texts::shows_file(at));
            break;
        case display::CodeKind::toggle: {
            // The same code again turns that display on again.
            const auto same = std::find_if(toggled_off_.begin(), toggled_off_.end(),
                                           [byte](const CodeAt& off) { return off.code == byte; });
            if (same == toggled_off_.end()) {
                toggled_off_.push_back({byte, line_, at});
            } else {
                toggled_off_.erase(same);
            }
            break;
        }
        case display::CodeKind::all_on:
            toggled_off_.clear();
            break;
        case display::CodeKind::rainbow:
            rainbow_ = {byte, line_, at};
            // Empty marks the rainbow as turned on by a Ctrl-A code, which decides the wording in
            // end_text().
            rainbow_code_.clear();
            break;
        case display::CodeKind::attribute:
        case display::CodeKind::cursor_right:
        case display::CodeKind::glyph:
        case display::CodeKind::stand_in:
        case display::CodeKind::no_effect:
            break;
    }
}

void ShownText::end_text() {
    // A code held back for more text is settled by the end of it.
    parts_->parser.settle();
    // What a footer leaves off is not reported; restart() clears its lists.
    if (place_ == Place::footer) return;
    for (const CodeAt& on : sysop_only_) {
        // The line kept with the code is used, not line_, as the code may lie many lines back.
        report_.add(on.line, Severity::error, texts::sysop_only_left_on(on.at, place_ == Place::header));
    }
    sysop_only_.clear();
    for (const CodeAt& off : toggled_off_) {
        report_.add(off.line, Severity::warning,
                    texts::toggle_left_off(off.at, off.code, place_ == Place::header));
    }
    toggled_off_.clear();
    // The parser knows whether the rainbow is still on; rainbow_ only knows where it was last
    // turned on.
    if (place_ == Place::wug && parts_->parser.rainbow()) {
        report_.add(rainbow_.line, Severity::warning,
                    rainbow_code_.empty() ? texts::rainbow_left_on(rainbow_.at, rainbow_.code)
                                          : texts::rainbow_left_on(rainbow_.at, rainbow_code_));
    }
}

std::uint64_t ShownText::end_line() {
    parts_->parser.settle();
    // For "abc^A" fed with no LF this reports column 4. The flag is then dropped, so that the next
    // line's first byte is not taken for the code.
    if (ctrl_a_pending_) report_.add(line_, Severity::warning, texts::code_at_line_end(ctrl_a_at_));
    ctrl_a_pending_ = false;
    line_open_ = false;
    // The widest column this line reached, wrapping not applied; the next begin_line() resets it.
    return parts_->width.widest();
}

ScreenState ShownText::rows() const { return parts_->follow.state(); }

// The footer and credit line as they follow a WUG, counted once from the
// start of a row.
struct Surroundings::After {
    std::uint64_t used = 0;
    bool cleared = false;
    bool placed = false;
    std::uint64_t used_before_placed = 0;
};

// Sets up the plain case with no header or footer, which beside() keeps when it has no files to
// use. The text after a WUG is counted from row 0, and rows() shifts it to where the WUG ends.
Surroundings::Surroundings()
    : after_(std::make_unique<After>()), described_("the banner and the credit line") {
    RowCount before;
    before.feed(display::frame::banner);
    before.feed(display::frame::entry_colour);
    before_ = before.state();
    RowCount after;
    after.feed(display::frame::colour_reset);
    after.feed(display::frame::credit);
    count_after(after.follow());
}

Surroundings::~Surroundings() = default;

void Surroundings::count_after(const ScreenFollow& footer) {
    after_->used = footer.state().used;
    after_->cleared = footer.cleared();
    after_->placed = footer.placed();
    after_->used_before_placed = footer.used_before_placed();
}

std::uint64_t Surroundings::rows(const ScreenState& end) const {
    // A WUG that does not end its last line has the footer go on along it.
    const std::uint64_t start = end.row + (rows_of_open(end.widest) == 0 ? 0 : rows_of_open(end.widest) - 1);
    // A clear wins over everything before it, the WUG's rows included, so only the rows used since
    // then count.
    if (after_->cleared) return after_->used;
    // Three counts compete: the WUG's own rows, the footer's rows before it moved to a fixed row,
    // and the rows from the top that it reached after that. Only the second depends on where the
    // WUG ended.
    if (after_->placed) return std::max({end.used, start + after_->used_before_placed, after_->used});
    // A WUG that ends at row 20 with no open line, followed by 3 rows, uses 23. The max keeps a
    // WUG that moved its cursor back up from counting too few.
    return std::max(end.used, start + after_->used);
}

std::unique_ptr<Surroundings> Surroundings::beside(const std::string& datafile) {
    auto around = std::make_unique<Surroundings>();
    const std::optional<std::string> number = display::frame::number_of(datafile);
    if (!number) {
        around->described_ += " (no header or footer: the name is not wugN.dat)";
        return around;
    }
    const display::frame::Names names = display::frame::names_for(*number);
    const std::filesystem::path folder = std::filesystem::path(datafile).parent_path();
    const std::string& header_name = names.header;
    const std::string& footer_name = names.footer;
    StdioFile header = StdioFile::open_read((folder / header_name).string());
    StdioFile footer = StdioFile::open_read((folder / footer_name).string());
    // Both files are needed: if either cannot be opened, neither is counted and the plain case
    // stands.
    if (!header.is_open() || !footer.is_open()) {
        around->described_ += " (no " + header_name + " or " + footer_name + " beside it)";
        return around;
    }
    const auto feed_file = [](StdioFile& file, RowCount& rows) {
        TextReader reader(file);
        Chunk chunk;
        while (reader.read_chunk(chunk)) rows.feed(chunk.text());
    };
    RowCount before;
    // Fed in the order they are shown into one count, so that a header that leaves its last line
    // open has the next text go on along it.
    before.feed(display::frame::banner);
    feed_file(header, before);
    before.feed(display::frame::entry_colour);
    around->before_ = before.state();
    RowCount after;
    after.feed(display::frame::colour_reset);
    feed_file(footer, after);
    after.feed(display::frame::credit);
    around->count_after(after.follow());
    around->described_ = "the banner, " + header_name + ", " + footer_name + " and the credit line";
    return around;
}

}  // namespace wug::wugcheck
