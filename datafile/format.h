#pragma once

// The shape of the text every program reads, named once: the reader, the
// fast line scan and the entry walk all test the same things.

#include <cstddef>

namespace wug {

// What one read delivers: a line of up to 79 characters with its newline,
// or the next 80 characters of a longer one.
inline constexpr std::size_t chunk_capacity = 80;

// The first characters that make a chunk a separator line.
inline constexpr char separator_marks[] = {';', '*'};

constexpr bool is_separator(char first) noexcept {
    return first == separator_marks[0] || first == separator_marks[1];
}

}  // namespace wug
