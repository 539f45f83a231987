#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/replaced_file.h"
#include "wugcheck/datafile_check.h"

namespace wug::wugcheck {

// Puts `checked.wugs` in place of the count of the file `checked` was made
// from, which `held` holds since before its check (the check read its
// own_name()), or a count line in front of it when it has none, keeping
// every other byte. The file is replaced in one step, so on any failure it
// stays as it was, and it is replaced only while it is as it was checked.
// Returns why it could not be done, or nothing when it was;
// `names_left_behind` is then how many other names (hard links) still show
// the old file.
[[nodiscard]] std::optional<std::string> fix_count(const std::string& path, HeldFile held,
                                                   const DatafileResult& checked,
                                                   std::uint64_t& names_left_behind);

}  // namespace wug::wugcheck
