// Preloaded into wugmake by its end-to-end test (LD_PRELOAD): starting the
// writing back of a large file fails, as a failing disk makes it fail (EIO).

#include <fcntl.h>

#include <cerrno>

extern "C" int sync_file_range(int, off64_t, off64_t, unsigned int) {
    errno = EIO;
    return -1;
}
