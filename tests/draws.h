#pragma once

// Clock readings that make vornwug draw a chosen entry, so tests reach every
// entry through the clock as a timed event would.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "vornwug/selection.h"

namespace wug::test {

// For each entry that a count of `count` can draw, the first clock second
// (from 0) whose draw gives it.
inline std::map<std::int32_t, std::int64_t> clocks_for(std::int16_t count) {
    std::map<std::int32_t, std::int64_t> clocks;
    for (std::int64_t clock = 0; clock < 65536; ++clock) {
        vornwug::Generator generator(clock);
        clocks.emplace(vornwug::entry_number(generator.draw(), count), clock);
    }
    return clocks;
}

// A clock reading whose draw gives `entry` for `count` entries.
inline std::int64_t clock_for(std::int32_t entry, std::int16_t count) {
    for (std::int64_t clock = 0; clock < 65536; ++clock) {
        vornwug::Generator generator(clock);
        if (vornwug::entry_number(generator.draw(), count) == entry) return clock;
    }
    ADD_FAILURE() << "no clock draws entry " << entry << " of " << count;
    return 0;
}

}  // namespace wug::test
