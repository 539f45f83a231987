// peak_memory [-o FILE] COMMAND [ARGS...]: runs the command with its standard
// output into a pipe that is read and thrown away (or kept in FILE), and
// prints the peak resident set size of the command alone, in KiB. The exit
// status is the command's. Rusage would count the memory of the
// process that forked it before exec; stopping the command at its exit and
// reading VmHWM of its own image does not.

#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

namespace {

long peak_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    int first = 1;
    std::FILE* keep = nullptr;
    if (argc > 3 && std::strcmp(argv[1], "-o") == 0) {
        keep = std::fopen(argv[2], "wb");
        if (keep == nullptr) return 2;
        first = 3;
    }
    if (argc <= first) {
        std::cerr << "usage: peak_memory [-o FILE] COMMAND [ARGS...]\n";
        return 2;
    }
    int out[2];
    if (pipe(out) != 0) return 2;
    const pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execvp(argv[first], argv + first);
        _exit(127);
    }
    close(out[1]);
    bool kept = true;
    std::thread drain([fd = out[0], keep, &kept] {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = read(fd, buffer, sizeof buffer)) > 0) {
            const auto size = static_cast<std::size_t>(got);
            if (keep != nullptr && std::fwrite(buffer, 1, size, keep) != size) kept = false;
        }
    });
    long peak = -1;
    int status = 0;
    int exit_status = 1;
    bool first_stop = true;
    while (waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status)) exit_status = WEXITSTATUS(status);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (!WIFSTOPPED(status)) continue;
        int deliver = 0;
        if (first_stop) {
            // The stop after exec: from here on, stop again just before exit.
            ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT);
            first_stop = false;
        } else if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            peak = peak_kib(pid);
        } else {
            deliver = WSTOPSIG(status);
        }
        ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
    }
    drain.join();
    if (keep != nullptr && (std::fclose(keep) != 0 || !kept)) {
        std::cerr << "peak_memory: could not keep the output of " << argv[first] << "\n";
        return 2;
    }
    if (peak < 0) {
        std::cerr << "peak_memory: could not read the peak of " << argv[first] << "\n";
        return 2;
    }
    std::cout << peak << "\n";
    return exit_status;
}
