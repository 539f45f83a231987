#pragma once

// The rows display text fills on the caller's screen, and the rows vornwug's
// display file takes around a WUG: the banner and header before it, the
// footer and credit line after it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/at_codes.h"
#include "display/parser.h"
#include "display/screen.h"

namespace wug::display {

// Rows are counted at the stand-ins wugview shows without samples.
[[nodiscard]] const Samples& no_samples();

// The text as the display file holds it and the BBS sends it: vornwug
// writes each LF as CR LF, and a Ctrl-A before it takes the CR for its code.
// Each line goes to `feed` whole, with its line end, through `line`.
template <typename Feed>
void feed_as_written(std::string_view text, std::string& line, Feed&& feed) {
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        line.assign(text.substr(0, end));
        line += "\r\n";
        feed(std::string_view(line));
        text.remove_prefix(end + 1);
    }
    if (!text.empty()) feed(text);
}

// The screen as a display file leaves it, and the rows in use.
struct ScreenState {
    Screen screen;
    std::uint64_t top = 0;  // the screen's top row when it was last cleared, as Screen::absolute_row() counts
    std::uint64_t used = 0;  // rows written to or passed since then
    // The cursor's row counted from that top.
    [[nodiscard]] std::uint64_t row() const noexcept { return screen.absolute_row() - top; }
};

// The rows in use, followed through the screen's events. A clear screen
// starts the count again; a move to a place counted from the top is told
// apart, since text that follows the display's own from an unknown row can
// only be counted from where it began.
class ScreenFollow final : public Handler {
  public:
    explicit ScreenFollow(const ScreenState& from)
        : scrolled_(from.screen.scrolled()), top_(from.top), used_(from.used) {}

    void glyphs(std::string_view cp437, Position at) override;
    void attributes(const Attributes& /*now*/) override {}
    void action(Action what, unsigned count, const Screen& screen) override;

    [[nodiscard]] ScreenState state(const Screen& screen) const { return {screen, top_, used_}; }
    // Since the count began: whether the screen was cleared, or the cursor
    // sent to a place counted from the top, and the rows used before that.
    [[nodiscard]] bool cleared() const noexcept { return cleared_; }
    [[nodiscard]] bool placed() const noexcept { return placed_; }
    [[nodiscard]] std::uint64_t used() const noexcept { return used_; }
    [[nodiscard]] std::uint64_t used_before_placed() const noexcept { return used_before_placed_; }

  private:
    std::uint64_t scrolled_;
    std::uint64_t top_;
    std::uint64_t used_;
    bool cleared_ = false;
    bool placed_ = false;
    std::uint64_t used_before_placed_ = 0;
};

// Follows display text, fed in pieces, across the screen to count the rows
// it fills.
class RowCount {
  public:
    RowCount();
    explicit RowCount(const ScreenState& from);
    ~RowCount();
    RowCount(const RowCount&) = delete;
    RowCount& operator=(const RowCount&) = delete;

    void feed(std::string_view shown);
    // The count once the text is over: a code held back to see how the
    // text goes on is decided as if the text ended there.
    [[nodiscard]] ScreenState state();
    [[nodiscard]] const ScreenFollow& follow();

  private:
    struct Parse;
    std::unique_ptr<Parse> parse_;
};

// The display file around each WUG of a datafile: the banner and header
// before it, the footer and credit line after it.
class Surroundings {
  public:
    // A header's or footer's text, handed in pieces to `take`.
    using Feed = std::function<void(const std::function<void(std::string_view)>& take)>;
    // Opens the file at `path` to be read as text: its feed, or nothing and
    // `error` set to why it could not be opened (an errno value). Files are
    // the caller's to open; this library only takes their text.
    using Open = std::function<std::optional<Feed>(const std::string& path, int& error)>;

    // No header or footer: the banner and credit line alone.
    Surroundings();
    ~Surroundings();
    Surroundings(const Surroundings&) = delete;
    Surroundings& operator=(const Surroundings&) = delete;

    // With the header and footer vornwug would show with `datafile`
    // (wugN.dat: headerN.wug and footerN.wug in its folder), where there
    // are any, as `open` gives them.
    static std::unique_ptr<Surroundings> for_datafile(const std::string& datafile, const Open& open);

    // Where a WUG begins.
    [[nodiscard]] const ScreenState& before() const noexcept { return before_; }
    // The rows the whole display takes with a WUG that ends at `end`.
    [[nodiscard]] std::uint64_t rows(const ScreenState& end) const;
    // "the banner, header1.wug, footer1.wug and the credit line"
    [[nodiscard]] const std::string& described() const noexcept { return described_; }

    // A header or footer vornwug would look for and could not open, the
    // header first: its name and why (an errno value).
    struct Missing {
        std::string name;
        bool header = true;
        int error = 0;
    };
    [[nodiscard]] const std::vector<Missing>& missing() const noexcept { return missing_; }

  private:
    struct RowsAfter;
    void count_rows_after(const ScreenFollow& footer);

    ScreenState before_;
    std::unique_ptr<RowsAfter> rows_after_;
    std::string described_;
    std::vector<Missing> missing_;
};

}  // namespace wug::display
