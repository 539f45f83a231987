#pragma once

#include <cstddef>

#include "wugcheck/plain_lines.h"

namespace wug::check {

// How a datafile is read. The defaults are the fast ones; tests turn the
// bulk reading of plain lines off to compare the two readings, and make the
// blocks small to put line ends at their edges.
struct ReadTuning {
    // Runs of plain lines are taken in bulk rather than chunk by chunk.
    bool plain_lines = true;
    // Where plain lines are taken a group at a time, only the WUGs that may
    // be empty or too tall are looked at one by one, rather than every WUG.
    bool bulk_wugs = true;
    PlainKernel kernel = PlainKernel::automatic;  // the automatic one where the one asked for does not run
    // The file is first read whole as wugsum reads it, for its count of
    // separator lines, rather than only as far as that count needs.
    bool whole_wugsum_reading = false;
    // The bytes read from the file at a time; 0 for as many as it needs,
    // up to the usual block.
    std::size_t block_size = 0;
};

}  // namespace wug::check
