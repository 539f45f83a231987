#pragma once

#include <cstdint>
#include <string_view>

#include "wugcheck/raw_trail.h"
#include "wugcheck/report.h"

namespace wug::check {

// What every checked file is checked for, whatever it holds: the bytes
// with effects of their own and the text that is never read or shown.
class FileWalk : public RawObserver {
  public:
    explicit FileWalk(Report& report) : report_(report) {}

    void lone_cr(std::uint64_t line) override;

  protected:
    // A zero byte in a chunk that is shown: the rest of the chunk is lost.
    void zero_byte(std::string_view bytes, const RawTrail::Piece& piece);
    // Once the text is over: a Ctrl-Z with text after it, mixed line ends.
    void end_of_file(const Tail& tail, const LineEndCounts& ends);

    Report& report_;

  private:
    std::uint64_t last_lone_cr_ = ~std::uint64_t{0};
};

}  // namespace wug::check
