#pragma once

// Whole-run targets read and write the current directory: each process gets
// a folder of its own under the temporary folder, removed on a normal exit.
// Corpus paths on the command line must then be absolute.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wug::fuzz {

inline void enter_scratch_dir(const std::string& name) {
    static std::filesystem::path dir;
    dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // Should this fail, only the folder stays behind.
    (void)std::atexit([] {
        std::error_code ignored;
        std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
        std::filesystem::remove_all(dir, ignored);
    });
}

}  // namespace wug::fuzz
