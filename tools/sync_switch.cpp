// Preloaded into vornwug and wugmake by the benchmark (LD_PRELOAD) to
// measure what putting the output on the disk costs: with WUG_SKIP_SYNC set,
// fsync and fdatasync return at once; without it they are the system's own.
// Both timed commands load it, so the difference is the syncing alone.

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool skipping() {
    static const bool skip = std::getenv("WUG_SKIP_SYNC") != nullptr;
    return skip;
}

// The system's own call of that name.
int pass_on(const char* name, int descriptor) {
    void* const symbol = ::dlsym(RTLD_NEXT, name);
    if (symbol == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    int (*call)(int) = nullptr;
    static_assert(sizeof call == sizeof symbol);
    std::memcpy(&call, &symbol, sizeof call);
    return call(descriptor);
}

}  // namespace

extern "C" int fsync(int descriptor) { return skipping() ? 0 : pass_on("fsync", descriptor); }
extern "C" int fdatasync(int descriptor) { return skipping() ? 0 : pass_on("fdatasync", descriptor); }
