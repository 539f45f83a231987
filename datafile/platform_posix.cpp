#include <unistd.h>

#include "datafile/platform.h"

namespace wug {

// POSIX streams have no text mode to turn off.
void set_binary_mode(std::FILE*) noexcept {}

bool may_write(const std::string& path) noexcept { return ::access(path.c_str(), W_OK) == 0; }

std::FILE* create_exclusive(const std::string& path) noexcept { return std::fopen(path.c_str(), "wbx"); }

}  // namespace wug
