#pragma once

// Runs the real programs, as a BBS event would, from tests.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wug::test {

// Runs args[0] in `cwd` with standard output into `output` and standard
// input from `input`; returns the exit status, or -1 when it did not exit
// normally.
inline int spawn(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                 const std::filesystem::path& output = "/dev/null",
                 const std::filesystem::path& input = "/dev/null") {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string dir = cwd.string();
    const std::string out = output.string();
    const std::string in = input.string();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int from = open(in.c_str(), O_RDONLY);
        if (fd < 0 || from < 0 || chdir(dir.c_str()) != 0 || dup2(fd, STDOUT_FILENO) < 0 ||
            dup2(from, STDIN_FILENO) < 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

struct Measured {
    int status;
    std::string console;
    long peak_kib;
};

// The same through the peak-memory helper, which also keeps the console text.
inline Measured spawn_measured(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                               const std::filesystem::path& input = "/dev/null") {
    const std::filesystem::path console = cwd / ".console";
    const std::filesystem::path peak = cwd / ".peak";
    std::vector<std::string> measured = {WUG_PEAK_MEMORY, "-o", console.string()};
    measured.insert(measured.end(), args.begin(), args.end());
    const int status = spawn(measured, cwd, peak, input);
    std::ifstream in(console, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    long kib = -1;
    std::ifstream(peak) >> kib;
    std::filesystem::remove(console);
    std::filesystem::remove(peak);
    return {status, text, kib};
}

}  // namespace wug::test
