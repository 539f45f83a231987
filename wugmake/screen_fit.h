#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wugmake/convert.h"
#include "wugmake/report.h"

namespace wug::display {
class RowCount;
class Surroundings;
}  // namespace wug::display

namespace wug::wugmake {

// Passes on the entries that fit on a caller's screen as vornwug shows a
// WUG, with the banner, header, footer and credit line beside the datafile,
// measured as wugcheck measures them; each other one is left out with a
// note naming it. Whether an entry fits is known only at its end, so each
// is held until then.
class ScreenFit final : public EntrySink {
  public:
    // The header and footer are the ones vornwug would show with
    // `datafile` (none for standard output, an empty name).
    ScreenFit(EntrySink& next, Reporter& report, const std::string& datafile);
    ~ScreenFit() override;
    ScreenFit(const ScreenFit&) = delete;
    ScreenFit& operator=(const ScreenFit&) = delete;

    // The rows a WUG of one line takes, when even that is more than a
    // screen: then every entry would be left out.
    [[nodiscard]] std::optional<std::uint64_t> always_too_tall() const;
    // The rows of the caller's screen.
    [[nodiscard]] static std::uint64_t screen_rows() noexcept;
    // "the banner, header1.wug, footer1.wug and the credit line"
    [[nodiscard]] const std::string& surroundings() const;

    bool begin_entry(const Place& at) override;
    bool line(std::string_view cp437, bool wrapped) override;
    // The last entry is over: passed on or left out.
    void finish();
    [[nodiscard]] std::uint64_t left_out() const noexcept { return left_out_; }

  private:
    struct Line {
        std::string text;
        bool wrapped;
    };
    bool settle();

    EntrySink& next_;
    Reporter& report_;
    std::unique_ptr<display::Surroundings> around_;
    std::unique_ptr<display::RowCount> rows_;  // of the entry held, none before the first
    std::string file_;
    Place at_{};
    std::vector<Line> lines_;
    std::string fed_;  // a line as fed to the count
    bool refused_ = false;
    std::uint64_t left_out_ = 0;
};

}  // namespace wug::wugmake
