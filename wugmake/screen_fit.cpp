#include "wugmake/screen_fit.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "datafile/text_reader.h"
#include "display/rows.h"
#include "display/screen.h"
#include "wugmake/texts.h"

namespace wug::wugmake {

namespace {

// The caller's screen, as wugcheck measures on it.
constexpr std::uint64_t rows_on_screen = display::Terminal{}.rows;

}  // namespace

ScreenFit::ScreenFit(EntrySink& next, Reporter& report, const std::string& datafile)
    : next_(next),
      report_(report),
      around_(datafile.empty() ? std::make_unique<display::Surroundings>()
                               : display::Surroundings::for_datafile(datafile, open_text_feed)) {}

ScreenFit::~ScreenFit() = default;

std::optional<std::uint64_t> ScreenFit::always_too_tall() const {
    display::RowCount one_line(around_->before());
    one_line.feed("x\n");
    const std::uint64_t least = around_->rows(one_line.state());
    if (least > rows_on_screen) return least;
    return std::nullopt;
}

std::uint64_t ScreenFit::screen_rows() noexcept { return rows_on_screen; }

const std::string& ScreenFit::surroundings() const { return around_->described(); }

bool ScreenFit::begin_entry(const Place& at) {
    const bool going_on = settle();
    file_.assign(at.file);
    at_ = {file_, at.line};
    lines_.clear();
    rows_ = std::make_unique<display::RowCount>(around_->before());
    return going_on;
}

bool ScreenFit::line(std::string_view cp437, bool wrapped) {
    if (refused_) return false;
    lines_.push_back({std::string(cp437), wrapped});
    // As vornwug writes it: the line and its line end.
    fed_.assign(cp437);
    fed_ += '\n';
    rows_->feed(fed_);
    return true;
}

void ScreenFit::finish() { (void)settle(); }

// The entry held, if any, to the next sink or left out; false once the next
// sink has refused one, and the input is to be read no further.
bool ScreenFit::settle() {
    if (!rows_ || refused_) return !refused_;
    const std::unique_ptr<display::RowCount> rows = std::move(rows_);
    const std::uint64_t needed = around_->rows(rows->state());
    if (needed > rows_on_screen) {
        ++left_out_;
        report_.note(texts::left_out_tall(at_.file, at_.line, needed, around_->described(), rows_on_screen));
        return true;
    }
    refused_ = !next_.begin_entry(at_);
    for (std::size_t i = 0; i < lines_.size() && !refused_; ++i) {
        refused_ = !next_.line(lines_[i].text, lines_[i].wrapped);
    }
    return !refused_;
}

}  // namespace wug::wugmake
