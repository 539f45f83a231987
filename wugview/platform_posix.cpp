/*
 * Both are empty here: no terminal state is changed or restored.
 */
#include "wugview/terminal.h"

namespace wug::wugview {

ConsoleSetup::ConsoleSetup() = default;
ConsoleSetup::~ConsoleSetup() = default;

}  // namespace wug::wugview
