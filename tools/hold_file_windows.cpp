// hold_file FILE SHARING READY STOP [replacing]: holds FILE open for reading
// as a BBS node showing it would, so that the Windows tests can renew a
// display file while a reader has it. SHARING is what the reader lets others
// do meanwhile: "read-write" as the C runtime's ordinary open, or "read".
// Once the file is held, the file READY is made. The hold ends once STOP
// exists, or with "replacing" as soon as a finished temporary file (a *.tmp
// that nobody has open any more) waits beside FILE to replace it. Then what
// the reader sees through its handle goes to standard output, and the file
// is let go. Exit 0, or 1 with the reason on standard error.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

namespace {

int fail(const char* what) {
    (void)std::fprintf(stderr, "hold_file: %s (error %lu)\n", what, GetLastError());
    return 1;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A temporary file beside `folder` that its writer has closed: only then can
// it be opened without sharing. Let go at once, so the writer's next try at
// the rename finds it free.
bool finished_temporary_waits(const std::string& folder) {
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA((folder + "*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool finished = false;
    do {
        const HANDLE file = CreateFileA((folder + found.cFileName).c_str(), GENERIC_READ, 0, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            finished = true;
            (void)CloseHandle(file);
        }
    } while (!finished && FindNextFileA(search, &found) != 0);
    (void)FindClose(search);
    return finished;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc == 6 ? argv[5] : "";
    if ((argc != 5 && argc != 6) || (argc == 6 && mode != "replacing")) {
        (void)std::fprintf(stderr, "usage: hold_file FILE read-write|read READY STOP [replacing]\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string_view sharing = argv[2];
    const std::string ready = argv[3];
    const std::string stop = argv[4];
    if (sharing != "read-write" && sharing != "read") return fail("SHARING is read-write or read");
    const DWORD share = sharing == "read" ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;

    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return fail("cannot open FILE");
    const HANDLE marker =
        CreateFileA(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE || CloseHandle(marker) == 0) return fail("cannot make READY");

    // Looked at often enough that a writer waiting on the reader is let go
    // well inside its retries.
    const std::string folder = folder_of(path);
    while (!exists(stop) && !(mode == "replacing" && finished_temporary_waits(folder))) Sleep(10);

    std::string seen;
    (void)_setmode(_fileno(stdout), _O_BINARY);
    std::array<char, 4096> buffer{};
    DWORD got = 0;
    for (;;) {
        if (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) == 0)
            return fail("cannot read FILE");
        if (got == 0) break;
        seen.append(buffer.data(), got);
    }
    if (CloseHandle(file) == 0) return fail("cannot close FILE");
    if (std::fwrite(seen.data(), 1, seen.size(), stdout) != seen.size() || std::fflush(stdout) != 0)
        return fail("cannot write standard output");
    return 0;
}
