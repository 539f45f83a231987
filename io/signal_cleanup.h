#pragma once

#include <string>

namespace wug {

// While armed, a signal that stops the run (interrupt, hang-up, terminate)
// removes this file before the process ends as the signal would have ended
// it, so that a timed event stopped halfway leaves no temporary file. One
// file at a time; signals that were ignored when the process started stay
// ignored.
void remove_if_interrupted(const std::string& path) noexcept;
void keep_if_interrupted() noexcept;

}  // namespace wug
