#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace wug::wugmake {

// The start of a line of a text being made into a datafile that holds only
// printable ASCII and tabs: how many bytes, and whether a tab is among them.
struct PrintableRun {
    std::size_t size;
    bool tabs;
};
using PrintableFinder = PrintableRun (*)(std::string_view bytes) noexcept;

// The reference every kernel is held to, and what runs where none is built.
[[nodiscard]] PrintableRun printable_run(std::string_view bytes) noexcept;

// The kernels built in, the fastest first: on x86-64 one of SSE2, which every
// such processor has; none elsewhere, or where the x86-64 kernels are not
// built.
[[nodiscard]] std::span<const PrintableFinder> printable_run_kernels() noexcept;

}  // namespace wug::wugmake
