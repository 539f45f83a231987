#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "io/memory_source.h"
#include "io/replaced_file.h"
#include "io/spool.h"
#include "io/stdio_file.h"
#include "io/system.h"
// io/'s own platform layer, through the tests' own include path: no public
// type reaches the signal handling its tests below check.
#include "platform.h"
#include "support.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>
#endif

namespace wug {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::StringSink;
using test::write_file;

// Everything read from memory: the prefix first, a piece at a time where
// asked, then the source after it, however small the reads.
TEST(MemorySource, HandsOutItsBytesThenThoseOfTheSourceAfterIt) {
    for (const std::size_t into_size : {std::size_t{1}, std::size_t{2}, std::size_t{64}}) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
            MemorySource file("the file's own\n", piece);
            PrefixedSource source("0\r\n", file);
            std::string got;
            std::vector<char> into(into_size);
            for (ReadResult read; (read = source.read(into)).size != 0;) {
                EXPECT_FALSE(read.failed());
                EXPECT_LE(read.size, into_size);
                got.append(into.data(), read.size);
            }
            EXPECT_EQ(got, "0\r\nthe file's own\n") << into_size << " " << piece;
        }
    }
}

// The help of a program that takes it: the metavariables alone, whatever
// CLI11 would add, and the texts wrapped to 79 columns.
TEST(PlainHelp, ShowsEachOptionWithItsMetavariableAndATextThatReadsOn) {
    CLI::App app{"Does one thing to files. " + std::string(70, 'd'), "tool"};
    bool quick = false;
    bool slow = false;
    std::string level;
    std::vector<std::string> files;
    CLI::Option* quick_flag = app.add_flag("-q,--quick", quick, "Go quickly.");
    app.add_flag("--slow", slow, "Go slowly.")->excludes(quick_flag);
    app.add_option("-l,--level", level,
                   "Work at this level, which is any word at all, " + std::string(30, 'w'))
        ->type_name("LEVEL");
    app.add_option("FILE", files, "The files.")->required();
    app.set_version_flag("--version", "tool 1");
    use_plain_help(app, "Examples: tool a; tool -l 2 b");
    const std::vector<std::string_view> args = {"tool", "--help"};
    const CommandLine line = parse_command_line(app, args, "tool");
    ASSERT_EQ(line.status, 0);
    EXPECT_EQ(line.out, "Does one thing to files.\n" + std::string(70, 'd') +
                            "\n"
                            "Usage: tool [OPTIONS] FILE...\n"
                            "\n"
                            "Arguments:\n"
                            "  FILE...                     The files.\n"
                            "\n"
                            "Options:\n"
                            "  -h,--help                   Show this help and exit.\n"
                            "  -q,--quick                  Go quickly.\n"
                            "  --slow                      Go slowly.\n"
                            "  -l,--level LEVEL            Work at this level, which is any word at all,\n"
                            "                              " +
                            std::string(30, 'w') +
                            "\n"
                            "  --version                   Show the version and exit.\n"
                            "\n"
                            "Examples: tool a; tool -l 2 b\n");
    EXPECT_EQ(line.err, "");
}

// Every control a terminal obeys is one '?': C0 and DEL, C1 as a raw byte
// or in UTF-8. Other text stays byte for byte, UTF-8 whose continuation
// bytes are 0x80-0x9F included.
TEST(ShownName, ShowsEachControlAsOneQuestionMark) {
    struct Case {
        std::string_view what;
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain", "wug1.dat", "wug1.dat"},
        {"C0 and DEL", "a\x1b]0;t\a\x7f\t\nb", "a?]0;t????b"},
        {"a zero byte", std::string("a\0b", 3), "a?b"},
        {"raw C1",
         "a\x9b"
         "2J\x80\x9f",
         "a?2J??"},
        {"C1 in UTF-8",
         "a\xc2\x9b"
         "2J\xc2\x80\xc2\x9f",
         "a?2J??"},
        {"UTF-8 around them", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xc2\xa0"},
        {"Latin-1 and CP437 bytes", "caf\xe9 \xa0\xff", "caf\xe9 \xa0\xff"},
        {"a cut-off sequence", "a\xe2\x82", "a\xe2?"},
        {"overlong forms of C1 and ESC", "\xe0\x82\x9b \xc1\x9b \xc0\x9b", "\xe0?? \xc1? \xc0?"},
        {"a surrogate", "\xed\xa0\x80", "\xed\xa0?"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_name(c.name), c.shown) << c.what;
}

// CLI11 quotes the value it refuses, and an unknown option as given.
TEST(CommandLine, ShowsControlsInTheValuesItRefuses) {
    CLI::App app{"Does one thing.", "tool"};
    std::string level;
    app.add_option("--level", level, "The level.")->check(CLI::IsMember({"low", "high"}));
    struct Case {
        std::vector<std::string_view> args;
        std::string err;
    };
    const Case cases[] = {
        {{"tool", "--level", "x\x1b]0;t\a\xc2\x9b"}, "tool: --level: x?]0;t?? not in {low,high}\n"},
        {{"tool", "--x\x1b[2J\x9b"}, "tool: --x?[2J?: unknown option\n"},
    };
    for (const Case& c : cases) {
        const CommandLine line = parse_command_line(app, c.args, "tool");
        EXPECT_EQ(line.status, exit_status::usage);
        EXPECT_EQ(line.err, c.err + "Try 'tool --help' for more information.\n");
    }
}

// Memory that runs out is told and fails the run; the reserve's handler is
// in place only while a run is.
TEST(MemoryReserve, ReportsMemoryRunningOutAsAFailure) {
    const std::new_handler before = std::get_new_handler();
    StringSink err;
    EXPECT_EQ(run_reporting_memory(err, "tool",
                                   [] {
                                       EXPECT_NE(std::get_new_handler(), nullptr);
                                       throw std::bad_alloc();
                                       return 0;
                                   }),
              exit_status::failure);
    EXPECT_EQ(err.data, "tool: memory ran out\n");
    EXPECT_EQ(std::get_new_handler(), before);
    err.data.clear();
    EXPECT_EQ(run_reporting_memory(err, "tool", [] { return exit_status::usage; }), exit_status::usage);
    EXPECT_EQ(err.data, "");
}

// The console gets the running step's message after standard error's line.
TEST(MemoryReserve, GivesTheConsoleTheRunningStepsMessage) {
    StringSink console;
    StringSink err;
    EXPECT_EQ(run_steps_with_console(console, err, "tool",
                                     [](TextWriter& writer, Step& step) {
                                         writer.write("lost\n");
                                         step = "ERROR! Writing\a";
                                         throw std::bad_alloc();
                                         return 0;
                                     }),
              exit_status::failure);
    EXPECT_EQ(err.data, "tool: memory ran out\n");
    EXPECT_EQ(console.data, "ERROR! Writing\a");
}

extern "C" void ignore_signal(int) {}

// A job started with a signal ignored (as a shell starts background jobs)
// must keep it ignored on every platform; other signals get the handler.
TEST(Platform, LeavesIgnoredSignalsIgnored) {
    const int ignored = SIGINT;
    const int handled = SIGTERM;
    const auto ignored_before = std::signal(ignored, SIG_IGN);
    const auto handled_before = std::signal(handled, SIG_DFL);
    platform::handle_unless_ignored(ignored, ignore_signal);
    platform::handle_unless_ignored(handled, ignore_signal);
    EXPECT_EQ(std::signal(ignored, ignored_before), SIG_IGN);
    EXPECT_EQ(std::signal(handled, handled_before), &ignore_signal);
}

#ifndef _WIN32
volatile std::sig_atomic_t signals_seen = 0;
extern "C" void count_signal(int) { signals_seen = signals_seen + 1; }

// Every signal whose default action ends the process is looked after, and
// none that a run may meet by itself (XFSZ becomes a failed write).
TEST(Platform, StoppingSignalsAreTheOnesThatEndTheProcess) {
    const auto signals = platform::stopping_signals();
    const auto has = [&](int number) {
        return std::find(signals.begin(), signals.end(), number) != signals.end();
    };
    for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGABRT, SIGSEGV, SIGBUS, SIGRTMIN, SIGRTMAX}) {
        EXPECT_TRUE(has(number)) << number;
    }
    for (const int number : {SIGXFSZ, SIGKILL, SIGSTOP, SIGCHLD, SIGCONT, SIGWINCH, SIGURG, SIGTSTP}) {
        EXPECT_FALSE(has(number)) << number;
    }
}

// A signal that comes while they are held waits for the last release.
TEST(Platform, HeldSignalsWaitUntilReleased) {
    const auto before = std::signal(SIGUSR2, count_signal);
    signals_seen = 0;
    {
        const platform::HeldSignals outer;
        {
            const platform::HeldSignals inner;
            ASSERT_EQ(std::raise(SIGUSR2), 0);
        }
        EXPECT_EQ(signals_seen, 0);
    }
    EXPECT_EQ(signals_seen, 1);
    (void)std::signal(SIGUSR2, before);
}
#endif

class Spooled : public test::InTempDir {};

// What is put aside reads back whole, its start overwritten where asked,
// from a file that no name in the temporary folder leads to.
TEST_F(Spooled, ReadsBackWhatWasWrittenFromAFileWithoutAName) {
#ifndef _WIN32
    const char* before = std::getenv("TMPDIR");
    const std::string kept = before != nullptr ? before : "";
    ASSERT_EQ(::setenv("TMPDIR", dir().string().c_str(), 1), 0);
#endif
    Spool spool;
    const bool opened = spool.open();
#ifndef _WIN32
    if (before != nullptr) {
        (void)::setenv("TMPDIR", kept.c_str(), 1);
    } else {
        (void)::unsetenv("TMPDIR");
    }
    EXPECT_EQ(listing(), std::vector<std::string>{});
#endif
    ASSERT_TRUE(opened);
    const std::string piece(100000, 'p');
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(spool.write(piece));
    EXPECT_TRUE(spool.overwrite_start(std::string_view("start")));
    EXPECT_TRUE(spool.write(std::string_view("end")));
    EXPECT_EQ(spool.size_hint(), std::uint64_t{3000003});
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(spool.rewind());
        StringSink copied;
        int read_error = 0;
        EXPECT_TRUE(copy_bytes(spool, copied, read_error));
        EXPECT_EQ(read_error, 0);
        EXPECT_EQ(copied.data.size(), std::size_t{3000003});
        EXPECT_EQ(copied.data.substr(0, 7), "startpp");
        EXPECT_EQ(copied.data.substr(copied.data.size() - 4), "pend");
    }
}

class Replaced : public test::InTempDir {};

TEST_F(Replaced, ChangesNothingWithoutACommit) {
    write_file("shown.msg", "old");
    {
        ReplacedFile file("tester");
        ASSERT_TRUE(file.open("shown.msg"));
        file.text().write("new\n");
        EXPECT_EQ(listing().size(), 2u);  // the temporary file beside it
    }
    EXPECT_EQ(read_file("shown.msg"), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"shown.msg"});

    ReplacedFile file("tester");
    ASSERT_TRUE(file.open("shown.msg"));
    const std::string raw = "raw\nbytes";
    ASSERT_TRUE(file.bytes().write(raw));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_file("shown.msg"), raw);
    EXPECT_EQ(listing(), std::vector<std::string>{"shown.msg"});
}

// A file with other names (hard links) is renamed over under the name given
// like any other: those names keep the old bytes, and the writer is told how
// many they are, so that it can warn.
TEST_F(Replaced, TellsHowManyOtherNamesKeepTheOldFile) {
    for (const int others : {0, 1, 2}) {
        std::error_code ignored;
        for (const char* name : {"shown.msg", "other-0.msg", "other-1.msg"}) fs::remove(name, ignored);
        write_file("shown.msg", "old");
        for (int i = 0; i < others; ++i)
            fs::create_hard_link("shown.msg", "other-" + std::to_string(i) + ".msg");
        ReplacedFile file("tester");
        ASSERT_TRUE(file.open("shown.msg"));
        EXPECT_EQ(file.names_left_behind(), 0u) << "before the commit";
        file.text().write("new");
        ASSERT_TRUE(file.commit());
        EXPECT_EQ(file.names_left_behind(), static_cast<std::uint64_t>(others));
        EXPECT_EQ(read_file("shown.msg"), "new");
        for (int i = 0; i < others; ++i) EXPECT_EQ(read_file("other-" + std::to_string(i) + ".msg"), "old");
    }
    EXPECT_EQ(
        names_left_behind_warning(1),
        "1 other name (a hard link) still holds the old file, as only this name was renamed over; for it "
        "to show the new one, make it a symbolic link to this name");
    EXPECT_EQ(names_left_behind_warning(3),
              "3 other names (hard links) still hold the old file, as only this name was renamed over; for "
              "them to show the new one, make them symbolic links to this name");
}

// A folder is said to be one, whether the system refuses to open it (as
// Windows does, saying only that access is denied) or to read it.
TEST(StdioFile, SaysAFolderIsOne) {
    StdioFile folder = StdioFile::open_read(fs::temp_directory_path().string());
    if (!folder.is_open()) {
        EXPECT_EQ(errno, EISDIR);
        return;
    }
    std::vector<char> into(16);
    const ReadResult got = folder.read(into);
    EXPECT_TRUE(got.failed());
    EXPECT_EQ(got.error, EISDIR);
}

// A file of some MiB goes to the disk in parts while it is written, through
// either way of writing: it ends up whole, and one never committed leaves
// the old file as it was.
TEST_F(Replaced, WritesALargeFileInPartsAndKeepsTheOldOneUntilTheCommit) {
    std::string piece;
    for (int i = 0; piece.size() < 100000; ++i) piece += "line " + std::to_string(i) + "\n";
    std::string bytes;
    std::string text;
    for (int i = 0; i < 30; ++i) {
        bytes += piece;
        text += piece;
    }
    std::string dos;
    for (const char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);

    write_file("shown.msg", "old");
    {
        ReplacedFile file("tester");
        ASSERT_TRUE(file.open("shown.msg"));
        for (int i = 0; i < 30; ++i) ASSERT_TRUE(file.bytes().write(piece));
    }
    EXPECT_EQ(read_file("shown.msg"), "old");
    EXPECT_EQ(listing(), std::vector<std::string>{"shown.msg"});

    ReplacedFile raw("tester");
    ASSERT_TRUE(raw.open("shown.msg"));
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(raw.bytes().write(piece));
    ASSERT_TRUE(raw.overwrite_start(std::string_view("LINE")));
    ASSERT_TRUE(raw.commit());
    EXPECT_EQ(read_file("shown.msg"), "LINE" + bytes.substr(4));

    ReplacedFile converted("tester");
    ASSERT_TRUE(converted.open("shown.msg"));
    for (int i = 0; i < 30; ++i) converted.text().write(piece);
    ASSERT_TRUE(converted.commit());
    EXPECT_EQ(read_file("shown.msg"), dos);
    EXPECT_EQ(listing(), std::vector<std::string>{"shown.msg"});
}

#ifndef _WIN32
// A file read to make the new one is replaced only while it is as it was
// read: an edit before the new file is begun, or while it is written, is
// kept and the new file is not put in place.
TEST_F(Replaced, PutsNothingInPlaceOnceTheFileReadHasChanged) {
    struct Case {
        const char* name;
        bool edit_before_open;
        const char* edit;
    };
    for (const Case c : {Case{"same size before", true, "OLD"}, Case{"same size after", false, "OLD"},
                         Case{"appended after", false, "old and more"}}) {
        write_file("shown.msg", "old");
        HeldFile held("shown.msg");
        ASSERT_TRUE(held.is_open() && held.writable() && held.regular()) << c.name;
        if (c.edit_before_open) write_file("shown.msg", c.edit);
        ReplacedFile file("tester");
        const bool opened = file.open_existing("shown.msg", std::move(held));
        if (!c.edit_before_open) {
            ASSERT_TRUE(opened) << c.name;
            ASSERT_TRUE(file.bytes().write(std::string_view("new")));
            write_file("shown.msg", c.edit);
            EXPECT_FALSE(file.commit()) << c.name;
        } else {
            EXPECT_FALSE(opened) << c.name;
        }
        EXPECT_TRUE(file.changed()) << c.name;
        EXPECT_EQ(read_file("shown.msg"), c.edit) << c.name;
        EXPECT_EQ(listing(), std::vector<std::string>{"shown.msg"}) << c.name;
    }

    // Unchanged, the file read is the one replaced, and it reads as it was.
    write_file("shown.msg", "old");
    HeldFile held("shown.msg");
    ASSERT_TRUE(held.known());
    ReplacedFile file("tester");
    ASSERT_TRUE(file.open_existing("shown.msg", std::move(held)));
    std::string read(8, '\0');
    EXPECT_EQ(file.read_old(read, 0), std::optional<std::size_t>(3));
    EXPECT_EQ(read.substr(0, 3), "old");
    ASSERT_TRUE(file.bytes().write(std::string_view("new")));
    EXPECT_TRUE(file.commit());
    EXPECT_FALSE(file.changed());
    EXPECT_EQ(read_file("shown.msg"), "new");
}

// A held file whose name now holds another file is not the one to replace.
TEST_F(Replaced, RefusesAHeldFileWhoseNameHoldsAnotherFile) {
    write_file("shown.msg", "old");
    HeldFile held("shown.msg");
    ASSERT_TRUE(held.known());
    write_file("other.msg", "another");
    fs::rename("other.msg", "shown.msg");
    ReplacedFile file("tester");
    EXPECT_FALSE(file.open_existing("shown.msg", std::move(held)));
    EXPECT_TRUE(file.changed());
    EXPECT_EQ(read_file("shown.msg"), "another");
    EXPECT_EQ(listing(), std::vector<std::string>{"shown.msg"});
}

// The set-ID and sticky bits were given to the old file, not to whatever
// replaces it; the permission bits stay.
TEST_F(Replaced, KeepsThePermissionBitsButNoSetIdBits) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    for (const Case c : {Case{04777, 0777}, Case{06750, 0750}, Case{01644, 0644}, Case{0600, 0600}}) {
        write_file("shown.msg", "old");
        ASSERT_EQ(::chmod("shown.msg", c.before), 0);
        ReplacedFile file("tester");
        ASSERT_TRUE(file.open("shown.msg"));
        file.text().write("new");
        ASSERT_TRUE(file.commit());
        struct stat info {};
        ASSERT_EQ(::stat("shown.msg", &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.after) << std::oct << c.before;
    }
}

// Root gives the new file to the old file's owner and group: another
// user's, and root's own in a set-group-ID folder of another group, which
// would give a new file that group.
TEST_F(Replaced, KeepsTheOwnerAndGroupWhereItMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    ASSERT_EQ(::mkdir("shared", 0775), 0);
    ASSERT_EQ(::chown("shared", 0, 34567), 0);
    ASSERT_EQ(::chmod("shared", 02775), 0);
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
    };
    for (const Case c : {Case{"shown.msg", 12345, 23456}, Case{"shared/shown.msg", 0, 0},
                         Case{"shared/given.msg", 12345, 23456}}) {
        write_file(c.name, "old");
        ASSERT_EQ(::chown(c.name, c.owner, c.group), 0);
        struct stat before {};
        ASSERT_EQ(::stat(c.name, &before), 0);
        ReplacedFile file("tester");
        ASSERT_TRUE(file.open(c.name));
        file.text().write("new");
        ASSERT_TRUE(file.commit());
        struct stat info {};
        ASSERT_EQ(::stat(c.name, &info), 0);
        EXPECT_NE(info.st_ino, before.st_ino) << c.name << ": renamed over";
        EXPECT_EQ(info.st_uid, c.owner) << c.name;
        EXPECT_EQ(info.st_gid, c.group) << c.name;
        EXPECT_EQ(read_file(c.name), "new");
    }
}

// A link to a file that does not exist yet: the file is made where the link
// points, and a run that fails takes it away again.
TEST_F(Replaced, RemovesWhatItMadeThroughADanglingLink) {
    fs::create_directory("text");
    fs::create_symlink("text/new.msg", "new.msg");
    {
        ReplacedFile file("tester");
        ASSERT_TRUE(file.open("new.msg"));
        file.text().write("never committed");
        EXPECT_TRUE(fs::exists("text/new.msg"));
    }
    EXPECT_FALSE(fs::exists("text/new.msg"));
    EXPECT_TRUE(fs::is_empty("text"));
    ReplacedFile file("tester");
    ASSERT_TRUE(file.open("new.msg"));
    file.text().write("shown");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(read_file("text/new.msg"), "shown");
    EXPECT_TRUE(fs::is_symlink("new.msg"));
    EXPECT_EQ(listing(), (std::vector<std::string>{"new.msg", "text"}));
}

// A descriptor the process has is written as it is: a file opened for
// appending keeps its lines and its inode; one open for reading is refused.
TEST_F(Replaced, WritesToDescriptorsItIsGivenByName) {
    write_file("log.txt", "old line\n");
    struct stat before {};
    ASSERT_EQ(::stat("log.txt", &before), 0);
    const int log = ::open("log.txt", O_WRONLY | O_APPEND);
    ASSERT_GE(log, 0);
    for (const std::string& name :
         {"/dev/fd/" + std::to_string(log), "/proc/self/fd/" + std::to_string(log)}) {
        ReplacedFile file("tester");
        ASSERT_TRUE(file.open(name)) << name;
        file.text().write("appended\n");
        EXPECT_TRUE(file.commit()) << name;
    }
    EXPECT_EQ(::close(log), 0);
    EXPECT_EQ(read_file("log.txt"), "old line\nappended\r\nappended\r\n");
    struct stat after {};
    ASSERT_EQ(::stat("log.txt", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);

    const int reading = ::open("log.txt", O_RDONLY);
    ASSERT_GE(reading, 0);
    ReplacedFile refused("tester");
    EXPECT_FALSE(refused.open("/dev/fd/" + std::to_string(reading)));
    EXPECT_EQ(::close(reading), 0);
    EXPECT_EQ(listing(), std::vector<std::string>{"log.txt"});
}
// However a name reaches a descriptor of the run, the system's lookup tells:
// the spellings the system itself follows there are all descriptors; a file
// of its own, or a link to one, is not.
TEST_F(Replaced, TellsNamesOfDescriptorsByWhereTheSystemsLookupEnds) {
    if (!fs::is_directory("/proc/self/fd"))
        GTEST_SKIP() << "/proc is not mounted: the system shows no descriptors";
    write_file("plain.msg", "old");
    fs::create_symlink("/dev/stdout", "to-stdout");
    fs::create_symlink("/proc/self/fd/1", "to-fd");
    fs::create_symlink("plain.msg", "to-plain");
    for (const char* name : {"/dev/stdout", "//dev/stdout", "/dev/./stdout", "/dev/fd/../fd/1", "to-stdout",
                             "to-fd", "/proc/self/fd/0"}) {
        EXPECT_TRUE(names_descriptor(name)) << name;
    }
    const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/1";
    EXPECT_TRUE(names_descriptor(own));
    for (const char* name : {"plain.msg", "to-plain", "missing.msg", "/dev/null"}) {
        EXPECT_FALSE(names_descriptor(name)) << name;
    }
}

// The ACL and the user's attributes go with the file into its new inode.
TEST_F(Replaced, KeepsTheAclAndExtendedAttributes) {
    write_file("shown.msg", "old");
    ASSERT_EQ(::chmod("shown.msg", 0600), 0);
    const std::string origin = "sysop";
    if (::setxattr("shown.msg", "user.origin", origin.data(), origin.size(), 0) != 0)
        GTEST_SKIP() << "the file system here keeps no user attributes: " << std::strerror(errno);
    // An ACL that lets user 65534 read: the owner's, the user's, the
    // group's, the mask and the others' entries, as the system keeps them.
    const std::vector<unsigned char> acl = {2,    0, 0, 0,                           // version
                                            1,    0, 6, 0, 0xff, 0xff, 0xff, 0xff,   // owner rw-
                                            2,    0, 4, 0, 0xfe, 0xff, 0,    0,      // user 65534 r--
                                            4,    0, 0, 0, 0xff, 0xff, 0xff, 0xff,   // group ---
                                            0x10, 0, 4, 0, 0xff, 0xff, 0xff, 0xff,   // mask r--
                                            0x20, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};  // others ---
    if (::setxattr("shown.msg", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "the file system here keeps no ACLs: " << std::strerror(errno);
    struct stat before {};
    ASSERT_EQ(::stat("shown.msg", &before), 0);
    ReplacedFile file("tester");
    ASSERT_TRUE(file.open("shown.msg"));
    file.text().write("new");
    ASSERT_TRUE(file.commit());
    struct stat after {};
    ASSERT_EQ(::stat("shown.msg", &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    std::string value(64, '\0');
    ssize_t got = ::getxattr("shown.msg", "user.origin", value.data(), value.size());
    ASSERT_GE(got, 0);
    EXPECT_EQ(value.substr(0, static_cast<std::size_t>(got)), origin);
    std::vector<unsigned char> kept(64);
    got = ::getxattr("shown.msg", "system.posix_acl_access", kept.data(), kept.size());
    ASSERT_GE(got, 0);
    kept.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(kept, acl);
}
#endif

}  // namespace
}  // namespace wug
