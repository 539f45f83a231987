// draw_floor NUMBER OUTPUT: the least that a draw of vornwug costs, for the
// benchmark to compare vornwug with. It makes the system calls a draw cannot
// do without and nothing else: it reads wugNUMBER.dat (one block, as much as
// a small datafile holds), headerNUMBER.wug and footerNUMBER.wug, writes a
// display file of a draw's size under a temporary name in the current
// folder, puts it on the disk, renames it over OUTPUT and syncs the folder.
// No signal handling, no text-mode rules, no checks beyond the status.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

char block[std::size_t{128} * 1024];
char out[1024];

// Reads the start of the file into the block; -1 when it cannot.
long read_start(const char* name) {
    const int file = ::open(name, O_RDONLY);
    if (file < 0) return -1;
    const ssize_t got = ::read(file, block, sizeof block);
    if (::close(file) != 0 || got < 0) return -1;
    return static_cast<long>(got);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    char name[64];
    std::size_t used = 0;
    for (const char* kind : {"wug%s.dat", "header%s.wug", "footer%s.wug"}) {
        if (std::snprintf(name, sizeof name, kind, argv[1]) >= static_cast<int>(sizeof name)) return 2;
        const long got = read_start(name);
        if (got < 0) return 1;
        // About what a display file holds: a few lines of the datafile and
        // the header and footer.
        const std::size_t take = std::min(static_cast<std::size_t>(got), std::size_t{256});
        std::memcpy(out + used, block, take);
        used += take;
    }
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 1;
    const char* temporary = ".draw_floor.tmp";
    const int file = ::openat(folder, temporary, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file < 0) return 1;
    const bool written = ::write(file, out, used) == static_cast<ssize_t>(used) && ::fsync(file) == 0;
    if (::close(file) != 0 || !written || ::renameat(folder, temporary, folder, argv[2]) != 0) {
        (void)::unlinkat(folder, temporary, 0);
        return 1;
    }
    return ::fsync(folder) == 0 && ::close(folder) == 0 ? 0 : 1;
}
