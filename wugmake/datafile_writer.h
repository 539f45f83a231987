#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "datafile/entries.h"
#include "io/byte_stream.h"
#include "wugmake/convert.h"
#include "wugmake/report.h"

namespace wug::wugmake {

// Lays the entries out as a datafile, DOS text: the count line, then in the
// multi-line layout a separator line before every entry and one closing
// separator line, in the single-line layout one line an entry. The count is
// known only at the end, so the count line is written first as blanks of
// the width of the largest count, which the caller overwrites with
// count_field() once the datafile is finished.
class DatafileWriter final : public EntrySink {
  public:
    // The most entries vornwug's 16-bit count can draw from.
    static constexpr std::uint32_t max_entries = 32768;
    static constexpr std::size_t count_width = 5;

    // Writes to `stream` as it goes, in large pieces.
    DatafileWriter(Layout layout, std::size_t columns, Reporter& report, ByteSink& stream);

    // Both false as well once the stream has failed to take a piece: the
    // run says so, and reads no further.
    bool begin_entry(const Place& at) override;
    bool line(std::string_view cp437, bool wrapped) override;
    // Ends the datafile: the closing separator line, then the rest handed
    // to the stream.
    void finish();

    [[nodiscard]] std::uint32_t entries() const noexcept { return entries_; }
    // False once the stream failed to take a piece; nothing more is given
    // to it then.
    [[nodiscard]] bool written() const noexcept { return !failed_; }
    // The count right-aligned in count_width columns, which read as the
    // count alone: blanks before the count token are skipped.
    [[nodiscard]] std::string count_field() const;

  private:
    // The size of the pieces handed to the stream: few system calls, and
    // little memory.
    static constexpr std::size_t piece_size = std::size_t{128} * 1024;

    void put(std::string_view text);
    void drain();

    Layout layout_;
    std::size_t columns_;
    Reporter& report_;
    ByteSink& stream_;
    std::string text_;  // DOS text not yet given to the stream
    bool failed_ = false;
    std::uint32_t entries_ = 0;
    std::uint64_t lines_in_entry_ = 0;
    Place entry_at_{};
};

}  // namespace wug::wugmake
