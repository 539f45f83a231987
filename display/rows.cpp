/*
 * Counts the rows display text fills by running it through the parser and watching the events that
 * come back. RowCount feeds the text, and ScreenFollow keeps the tally from a top row that moves
 * with each clear. Surroundings counts what precedes a WUG and, on a fresh screen, what follows
 * it; rows() joins the two without parsing the footer again.
 */
#include "display/rows.h"

#include <algorithm>
#include <filesystem>

#include "display/frame.h"

namespace wug::display {

const Samples& no_samples() {
    static const Samples samples;
    return samples;
}

// No screen is passed here, so the absolute row is rebuilt from scrolled_, this class's own tally.
// The 1 turns a row index into a count: glyphs on the top row make one row used.
void ScreenFollow::glyphs(std::string_view /*cp437*/, Position at) {
    used_ = std::max(used_, scrolled_ + at.row - top_ + 1);
}

void ScreenFollow::action(Action what, unsigned count, const Screen& screen) {
    switch (what) {
        case Action::scroll:
            scrolled_ += count;
            break;
        case Action::clear_screen:
            // The cursor is home after a clear, so its absolute row is the new top.
            top_ = screen.absolute_row();
            used_ = 0;
            cleared_ = true;
            break;
        case Action::home:
        case Action::place:
            // Only the first such move before a clear is recorded, since rows after it no longer
            // depend on where the text began.
            if (!placed_ && !cleared_) {
                placed_ = true;
                used_before_placed_ = used_;
            }
            break;
        case Action::new_line:
        case Action::line_feed:
        case Action::pause:
            // No 1 is added: the row just reached stays uncounted until a glyph lands on it.
            used_ = std::max(used_, screen.absolute_row() - top_);
            break;
        default:
            break;
    }
}

// The parser keeps a reference to its handler, so the two stay together.
struct RowCount::Parse {
    explicit Parse(const ScreenState& from) : screen(from.screen), follow(from) {
        parser.use_at_codes(no_samples());
    }
    Screen screen;
    ScreenFollow follow;
    // Declared after screen and follow because it is built from references to both.
    Parser parser{follow, screen, true};
    std::string line;  // as written
};

RowCount::RowCount() : RowCount(ScreenState{}) {}

RowCount::RowCount(const ScreenState& from) : parse_(std::make_unique<Parse>(from)) {}

RowCount::~RowCount() = default;

void RowCount::feed(std::string_view shown) {
    feed_as_written(shown, parse_->line, [this](std::string_view piece) { parse_->parser.feed(piece); });
}

ScreenState RowCount::state() {
    // A held code may still write a glyph, so it is settled before the screen is copied.
    parse_->parser.settle();
    return parse_->follow.state(parse_->screen);
}

const ScreenFollow& RowCount::follow() {
    parse_->parser.settle();
    return parse_->follow;
}

// The footer and credit line as they follow a WUG, counted once from the
// start of a row.
struct Surroundings::RowsAfter {
    std::uint64_t used = 0;
    bool cleared = false;
    bool placed = false;
    std::uint64_t used_before_placed = 0;
};

Surroundings::Surroundings()
    : rows_after_(std::make_unique<RowsAfter>()), described_("the banner and the credit line") {
    RowCount before;
    before.feed(frame::banner);
    before.feed(frame::entry_colour);
    before_ = before.state();
    RowCount after;
    after.feed(frame::colour_reset);
    after.feed(frame::credit);
    count_rows_after(after.follow());
}

Surroundings::~Surroundings() = default;

void Surroundings::count_rows_after(const ScreenFollow& footer) {
    rows_after_->used = footer.used();
    rows_after_->cleared = footer.cleared();
    rows_after_->placed = footer.placed();
    rows_after_->used_before_placed = footer.used_before_placed();
}

std::uint64_t Surroundings::rows(const ScreenState& end) const {
    // A WUG that does not end its last line has the footer go on along it.
    const std::uint64_t start = end.row();
    // Tested before placed, since a footer can do both and a clear discards the rows above it.
    if (rows_after_->cleared) return rows_after_->used;
    if (rows_after_->placed)
        return std::max({end.used, start + rows_after_->used_before_placed, rows_after_->used});
    // With a footer of two rows, a WUG that ended its third line has start 3 and gives 5; one left
    // open on its third row has start 2 and gives 4.
    return std::max(end.used, start + rows_after_->used);
}

std::unique_ptr<Surroundings> Surroundings::for_datafile(const std::string& datafile, const Open& open) {
    // The constructor has already counted the banner and credit line, so both early returns hand
    // back a complete result.
    auto around = std::make_unique<Surroundings>();
    const std::optional<std::string> number = frame::number_of(datafile);
    if (!number) {
        around->described_ += " (no header or footer: the name is not wugN.dat)";
        return around;
    }
    const frame::Names names = frame::names_for(*number);
    const std::filesystem::path folder = std::filesystem::path(datafile).parent_path();
    const std::string& header_name = names.header;
    const std::string& footer_name = names.footer;
    const auto opened = [&](const std::string& name, bool is_header) {
        int error = 0;
        std::optional<Feed> feed = open((folder / name).string(), error);
        if (!feed) around->missing_.push_back({name, is_header, error});
        return feed;
    };
    // Both files are tried before either is tested, so missing_ can list both; one without the
    // other goes unused.
    const std::optional<Feed> header = opened(header_name, true);
    const std::optional<Feed> footer = opened(footer_name, false);
    if (!header || !footer) {
        around->described_ += " (no " + header_name + " or " + footer_name + " beside it)";
        return around;
    }
    RowCount before;
    before.feed(frame::banner);
    (*header)([&before](std::string_view text) { before.feed(text); });
    before.feed(frame::entry_colour);
    around->before_ = before.state();
    RowCount after;
    after.feed(frame::colour_reset);
    (*footer)([&after](std::string_view text) { after.feed(text); });
    after.feed(frame::credit);
    around->count_rows_after(after.follow());
    around->described_ = "the banner, " + header_name + ", " + footer_name + " and the credit line";
    return around;
}

}  // namespace wug::display
