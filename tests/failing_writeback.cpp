// Preloaded into wugmake by its end-to-end test (LD_PRELOAD): the writing
// back of a large file fails as a failing disk would make it fail (EIO).
// WUG_FAIL=range fails the start of the writing back; WUG_FAIL=background
// queues the background sync and reports it failed.

#include <aio.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool failing(const char* what) {
    const char* fail = std::getenv("WUG_FAIL");
    return fail != nullptr && std::strcmp(fail, what) == 0;
}

}  // namespace

extern "C" int sync_file_range(int, off64_t, off64_t, unsigned int) {
    if (failing("range")) {
        errno = EIO;
        return -1;
    }
    return 0;
}

extern "C" int aio_fsync(int, struct aiocb*) {
    if (failing("background")) return 0;
    errno = ENOSYS;
    return -1;
}

extern "C" int aio_error(const struct aiocb*) { return EIO; }

extern "C" ssize_t aio_return(struct aiocb*) {
    errno = EIO;
    return -1;
}

extern "C" int aio_suspend(const struct aiocb* const[], int, const struct timespec*) { return 0; }
