// Preloaded into vornwug and wugmake by the benchmark (LD_PRELOAD) to
// measure what putting the output on the disk costs: with WUG_SKIP_SYNC set,
// fsync and fdatasync return at once, no writing back is started early, and
// no sync is queued in the background; without it they are the system's
// own. Both timed commands load it, so the difference is the syncing alone.

#include <aio.h>
#include <dlfcn.h>
#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool skipping() {
    static const bool skip = std::getenv("WUG_SKIP_SYNC") != nullptr;
    return skip;
}

template <typename Call>
Call system_call(const char* name) {
    void* symbol = ::dlsym(RTLD_NEXT, name);
    Call call = nullptr;
    static_assert(sizeof call == sizeof symbol);
    std::memcpy(&call, &symbol, sizeof call);
    return call;
}

int pass_on(const char* name, int descriptor) {
    const auto call = system_call<int (*)(int)>(name);
    if (call == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return call(descriptor);
}

}  // namespace

extern "C" int fsync(int descriptor) { return skipping() ? 0 : pass_on("fsync", descriptor); }
extern "C" int fdatasync(int descriptor) { return skipping() ? 0 : pass_on("fdatasync", descriptor); }

extern "C" int sync_file_range(int descriptor, off64_t offset, off64_t count, unsigned int flags) {
    if (skipping()) return 0;
    const auto call = system_call<int (*)(int, off64_t, off64_t, unsigned int)>("sync_file_range");
    if (call == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return call(descriptor, offset, count, flags);
}

// The C library's background sync calls its own fdatasync, which no preload
// reaches: skipped, it is not queued at all, as where the system has none.
extern "C" int aio_fsync(int operation, struct aiocb* control) {
    const auto call = system_call<int (*)(int, struct aiocb*)>("aio_fsync");
    if (skipping() || call == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return call(operation, control);
}
