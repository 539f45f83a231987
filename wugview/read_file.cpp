#include "wugview/read_file.h"

#include <utility>

// What a file read does the same on every system; its opening, reading and
// closing are in the platform's file.
namespace wug::wugview {

ReadFile::ReadFile(ReadFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      error_(other.error_),
      regular_(other.regular_),
      size_(other.size_),
      identity_(other.identity_),
      limit_(other.limit_) {}

ReadFile& ReadFile::operator=(ReadFile&& other) noexcept {
    if (this != &other) {
        close();
        descriptor_ = std::exchange(other.descriptor_, -1);
        error_ = other.error_;
        regular_ = other.regular_;
        size_ = other.size_;
        identity_ = other.identity_;
        limit_ = other.limit_;
    }
    return *this;
}

ReadFile::~ReadFile() { close(); }

}  // namespace wug::wugview
