#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/platform.h"
#include "wugcheck/datafile_check.h"

namespace wug::wugcheck {

// A datafile held open from before its check until its count is put right:
// the check reads the file this holds, and the count goes into that file,
// whatever happens to its name meanwhile.
struct HeldDatafile {
    platform::Handle file;
    bool writable = false;
    std::optional<platform::FileState> state;  // when the check began
    std::string check_name;                    // opens the held file itself, for the check
};

// Opens the file for the check and the mending after it. Where it cannot be
// opened, the check names it and says why.
[[nodiscard]] HeldDatafile hold_datafile(const std::string& path);

// Puts `checked.wugs` in place of the count of the file `checked` was made
// from, or a count line in front of it when it has none, keeping every other
// byte. The file is replaced in one step, so on any failure it stays as it
// was, and it is replaced only while it is as it was checked. Returns why it
// could not be done, or nothing when it was; `names_left_behind` is then
// how many other names (hard links) still show the old file.
[[nodiscard]] std::optional<std::string> fix_count(const std::string& path, HeldDatafile held,
                                                   const DatafileResult& checked,
                                                   std::uint64_t& names_left_behind);

}  // namespace wug::wugcheck
