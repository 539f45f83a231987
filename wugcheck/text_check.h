#pragma once

#include <cstdint>
#include <string>

#include "wugcheck/report.h"
#include "wugcheck/screen.h"

namespace wug::wugcheck {

struct TextResult {
    bool opened = true;
    int error = 0;  // the file could not be opened or read: why (an errno value)
    std::uint64_t lines = 0;
};

// Checks a header or footer file, which vornwug copies into the display
// file as it reads it.
[[nodiscard]] TextResult check_display_text(const std::string& path, Place place, Report& report);

}  // namespace wug::wugcheck
