#include "io/put_aside.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "io/memory_source.h"
#include "io/spool.h"
#include "support.h"
#include "temp_dir.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace wug {
namespace {

using test::StringSink;

// Where spools are made while it lives (TMPDIR, TMP on Windows); as before
// after.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(const std::filesystem::path& folder) {
        const char* before = std::getenv(variable);
        if (before != nullptr) before_ = before;
        set(folder.string().c_str());
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() { set(before_ ? before_->c_str() : nullptr); }

  private:
#ifdef _WIN32
    static constexpr const char* variable = "TMP";
    static void set(const char* value) { (void)::_putenv_s(variable, value != nullptr ? value : ""); }
#else
    static constexpr const char* variable = "TMPDIR";
    static void set(const char* value) {
        (void)(value != nullptr ? ::setenv(variable, value, 1) : ::unsetenv(variable));
    }
#endif
    std::optional<std::string> before_;
};

// Everything from `source`, from where it is, or "(failed)" and what came
// before.
std::string read_all(ByteSource& source) {
    StringSink sink;
    int read_error = 0;
    if (!copy_bytes(source, sink, read_error)) return sink.data + "(failed)";
    return sink.data;
}

class PuttingAside : public test::InTempDir {
  protected:
    // In the temporary folder `folder` names, in the test's own.
    void put_aside_in(std::optional<PutAside>& aside, const std::string& folder) {
        const TemporaryFolder temporary(folder.empty() ? dir() : dir() / folder);
        aside.emplace();
    }
};

struct Where {
    const char* folder;
    bool in_memory;
};
// A spool where the folder is there; memory where none can be made.
constexpr Where wheres[] = {{"", false}, {"missing", true}};

// What is put aside reads back whole from its start, as often as asked,
// its start overwritten, in a spool that no name leads to (Windows names
// it until it is closed) or in memory.
TEST_F(PuttingAside, ReadsBackFromItsStartInASpoolOrInMemory) {
    for (const Where& where : wheres) {
        std::optional<PutAside> aside;
        put_aside_in(aside, where.folder);
        EXPECT_EQ(aside->in_memory(), where.in_memory) << where.folder;
#ifndef _WIN32
        EXPECT_EQ(listing(), std::vector<std::string>{});
#endif
        const std::string piece(100000, 'p');
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(aside->write(piece));
        EXPECT_TRUE(aside->overwrite_start(std::string_view("start")));
        EXPECT_FALSE(aside->overwrite_start(std::string(300001, 's'))) << "longer than what was written";
        ASSERT_TRUE(aside->write(std::string_view("end")));
        ASSERT_TRUE(aside->flush());
        EXPECT_EQ(aside->size_hint(), std::uint64_t{300003});
        const std::string want = "start" + std::string(299995, 'p') + "end";
        for (int pass = 0; pass < 2; ++pass) {
            ASSERT_TRUE(aside->rewind());
            EXPECT_EQ(read_all(*aside), want) << where.folder << ", pass " << pass;
        }
        EXPECT_EQ(aside->error(), 0);
    }
}

// An input read once, partly, to find how to read it: read again, it is
// all there once, in order, however small the pieces it came in and
// whatever empty reads came between.
TEST_F(PuttingAside, GivesBackWhatARecordedReadingTookThenTheRest) {
    const std::string text = "a first reading takes this much, the rest comes after";
    for (const Where& where : wheres) {
        for (const std::size_t taken : {std::size_t{0}, std::size_t{10}, text.size()}) {
            std::optional<PutAside> aside;
            put_aside_in(aside, where.folder);
            MemorySource input(text, 3);
            RecordingSource recording(input, *aside);
            std::vector<char> block(4);
            std::size_t read = 0;
            while (read < taken) {
                const ReadResult got = recording.read(block);
                ASSERT_FALSE(got.failed());
                ASSERT_NE(got.size, 0u);
                read += got.size;
            }
            ASSERT_TRUE(aside->rewind());
            ChainedSource replayed(*aside, input);
            EXPECT_EQ(replayed.read({}).size, 0u);
            EXPECT_EQ(read_all(replayed), text) << where.folder << ", " << taken << " taken first";
        }
    }
}

#ifndef _WIN32
// In a process of its own, which the size limit would hamper: 0 when a
// spool in `folder` that fails at the limit is said as it should be.
int fail_a_spool_at_a_size_limit(const std::filesystem::path& folder) {
    (void)std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    std::optional<PutAside> aside;
    {
        const TemporaryFolder temporary(folder);
        aside.emplace();
    }
    const std::string input_text(200000, 'x');
    MemorySource input(input_text);
    RecordingSource recording(input, *aside);
    std::vector<char> block(50000);
    ReadResult got;
    while (!(got = recording.read(block)).failed() && got.size != 0) {
    }
    const bool failed = got.error == EFBIG && recording.read(block).error == EFBIG;
    const bool said = !aside->in_memory() && aside->error() == EFBIG &&
                      aside->failure() == "cannot be put aside in " + folder.string() + ": File too large";
    return failed && said ? 0 : 1;
}

// A spool that fails on the way (here, at a file-size limit) is not
// replaced by memory: a recorded reading fails from then on, and the
// failure names the folder and why.
TEST_F(PuttingAside, SaysAFailedSpoolFromThenOnWithoutFallingBack) {
    EXPECT_EXIT(std::_Exit(fail_a_spool_at_a_size_limit(dir())), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace wug
