#pragma once

#include <optional>
#include <string>

#include "wugcheck/datafile_check.h"

namespace wug::wugcheck {

// Puts `checked.wugs` in place of the count of the file `checked` was made
// from, or a count line in front of it when it has none, keeping every other
// byte. The file is replaced in one step, so on any failure it stays as it
// was. Returns why it could not be done, or nothing when it was.
[[nodiscard]] std::optional<std::string> fix_count(const std::string& path, const DatafileResult& checked);

}  // namespace wug::wugcheck
