#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "datafile/platform.h"

namespace wug {

void set_binary_mode(std::FILE* stream) noexcept { _setmode(_fileno(stream), _O_BINARY); }

// Write access on Windows is the read-only attribute.
bool may_write(const std::string& path) noexcept { return _access(path.c_str(), 2) == 0; }

std::FILE* create_exclusive(const std::string& path) noexcept {
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) _close(fd);
    return file;
}

}  // namespace wug
