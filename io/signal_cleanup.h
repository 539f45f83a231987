#pragma once

#include <string>

#include "io/platform.h"

namespace wug {

// While armed, a signal whose default action would end the process (an
// interrupt, hang-up, terminate, quit, broken pipe, timer, user signal, a
// crash...) removes the file before the process ends as the signal would
// have ended it, so that a timed event stopped halfway leaves no temporary
// file. Signals that were ignored when the process started stay ignored, and
// a signal some other part of the process handles already keeps its handler.

// Installs the handlers, once per process: before the first file that must
// not outlive the run exists.
void prepare_signal_cleanup() noexcept;

// Arms the removal of `name` in `folder` and returns its slot, or -1 when all
// slots are taken (the file is then not looked after). Arm a file before it
// exists, with the signals held (platform::HeldSignals) until it does.
[[nodiscard]] int remove_if_interrupted(const platform::Folder& folder, const std::string& name) noexcept;
// Disarms the slot; -1 is no slot.
void keep_if_interrupted(int slot) noexcept;

}  // namespace wug
