#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "datafile/decimal.h"
#include "datafile/entries.h"
#include "datafile/entry_tally.h"
#include "datafile/text_reader.h"
#include "io/text_writer.h"
#include "reading_rules.h"
#include "support.h"

namespace wug {
namespace {

using test::Expected;
using test::Read;
using test::reference;
using test::StringSink;

TEST(DecimalConversion, ConvertsLikeTheDatafileExpects) {
    struct Case {
        std::string_view text;
        std::int16_t value;
    };
    const Case cases[] = {
        {"0", 0},
        {"", 0},
        {"abc", 0},
        {"+7", 7},
        {"-5", -5},
        {"12abc", 12},
        {" \t42", 42},
        {"\n42", 0},
        {"\f42", 0},
        {"--5", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"32767", 32767},
        {"32768", -32768},
        {"-32768", -32768},
        {"65536", 0},
        {"65537", 1},
        {"-65537", -1},
        {"99999999999", -6145},
        {std::string_view("12\0"
                          "3",
                          4),
         12},
    };
    for (const Case& c : cases) EXPECT_EQ(to_int16(c.text), c.value) << '"' << c.text << '"';
}

// `piece`: the most bytes a read of the source gives, which puts the edges
// of the reader's block where the test wants them.
Expected actual(std::string_view raw, bool with_count, std::size_t piece) {
    MemorySource source{raw, piece};
    TextReader reader(source);
    Expected got;
    if (with_count) {
        got.count = reader.read_count_token().value;
        got.at_end_after_count = reader.at_end();
    }
    Chunk chunk;
    while (!reader.at_end() && got.reads.size() < 10000) {
        const bool delivered = reader.read_chunk(chunk);
        got.reads.push_back({delivered, std::string(chunk.bytes()), reader.at_end()});
    }
    EXPECT_FALSE(reader.failed());
    return got;
}

void expect_same(std::string_view raw, std::size_t piece) {
    for (const bool with_count : {false, true}) {
        const Expected want = reference(raw, with_count, 10000);
        const Expected got = actual(raw, with_count, piece);
        const auto where = ::testing::Message() << "piece " << piece << " count " << with_count << " input "
                                                << ::testing::PrintToString(raw);
        EXPECT_EQ(got.count, want.count) << where;
        EXPECT_EQ(got.at_end_after_count, want.at_end_after_count) << where;
        ASSERT_EQ(got.reads.size(), want.reads.size()) << where;
        for (std::size_t i = 0; i < want.reads.size(); ++i) {
            EXPECT_EQ(got.reads[i].delivered, want.reads[i].delivered) << where << " read " << i;
            EXPECT_EQ(got.reads[i].chunk, want.reads[i].chunk) << where << " read " << i;
            EXPECT_EQ(got.reads[i].at_end, want.reads[i].at_end) << where << " read " << i;
        }
    }
}

TEST(TextReader, MatchesTheReadingRulesForEveryBlockSplit) {
    std::mt19937 random(20261222);
    const std::string alphabet = std::string("ab; *\t\n\n\n\r\r\x1A", 12) + std::string(1, '\0') + "7-+";
    std::vector<std::string> inputs = {
        "",
        "\r",
        "\r\n",
        "\r\r\n",
        "A\r\r\n",
        "\r\x1A",
        "x\r",
        std::string(80, 'a'),
        std::string(80, 'a') + "\n",
        std::string(79, 'a') + "\r\n",
        std::string(79, 'a') + "\r",
        std::string(80, 'a') + "\r",
        std::string(100, ';') + "\n",
        std::string(200, '9') + " rest\n",
        "3\n;\nA\n;\nB\n;\nC\n;\n",
        "\n\n 3 tail\nline\x1A;more\n",
    };
    for (int i = 0; i < 400; ++i) {
        std::string input;
        const int length = static_cast<int>(random() % 260);
        for (int j = 0; j < length; ++j) input += alphabet[random() % alphabet.size()];
        // Long runs without a newline reach the 80-character limit.
        if (i % 4 == 0) input.insert(random() % (input.size() + 1), std::string(random() % 170, 'z'));
        inputs.push_back(input);
    }
    for (const std::string& input : inputs) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5},
                                        std::size_t{7}, std::size_t{80}, std::size_t{81}, SIZE_MAX}) {
            expect_same(input, piece);
        }
    }
}

// The reference itself, against the rules as a sysop would read them.
TEST(TextReader, ReadsTheStandardMultiLineLayout) {
    const Expected e = reference("3\r\n;\r\nA\r\n;\r\nB\r\n;\r\nC\r\n;\r\n", true, 100);
    EXPECT_EQ(e.count, 3);
    const std::vector<Read> want = {
        {true, "\n", false},  {true, ";\n", false}, {true, "A\n", false},
        {true, ";\n", false}, {true, "B\n", false}, {true, ";\n", false},
        {true, "C\n", false}, {true, ";\n", false}, {false, ";\n", true},
    };
    EXPECT_EQ(e.reads, want);
    EXPECT_EQ(actual("3\r\n;\r\nA\r\n;\r\nB\r\n;\r\nC\r\n;\r\n", true, 4).reads, want);
}

TEST(TextReader, HandlesTheCountTokenEdges) {
    struct Case {
        std::string raw;
        std::int16_t count;
        bool at_end;
        std::string chunk0;
    };
    const Case cases[] = {
        {"3 and more\n", 3, false, " and more\n"},
        {"\n \t3\n", 3, false, "\n"},
        {"4", 4, true, ""},
        {"", 0, true, ""},
        {" \n\t", 0, true, ""},
        {"4\x1A\n;\n", 4, true, ""},
        {std::string(100, '0') + "12\n", 12, false, "\n"},
        {std::string(1 << 20, '7') + "\n", to_int16(std::string(1 << 20, '7')), false, "\n"},
    };
    for (const Case& c : cases) {
        MemorySource source{c.raw};
        TextReader reader(source);
        EXPECT_EQ(reader.read_count_token().value, c.count) << c.raw.substr(0, 20);
        EXPECT_EQ(reader.at_end(), c.at_end) << c.raw.substr(0, 20);
        Chunk chunk;
        if (!reader.at_end()) {
            ASSERT_TRUE(reader.read_chunk(chunk));
            EXPECT_EQ(chunk.bytes(), c.chunk0);
        }
    }
}

TEST(TextReader, EmptyReadLeavesTheBufferAndReportsNothingDelivered) {
    MemorySource source{"only\n"};
    TextReader reader(source);
    Chunk chunk;
    ASSERT_TRUE(reader.read_chunk(chunk));
    EXPECT_FALSE(reader.at_end());
    EXPECT_FALSE(reader.read_chunk(chunk));
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(chunk.bytes(), "only\n");
}

TEST(TextReader, TellsAReadErrorFromTheEndOfTheText) {
    test::FailingSource source{"line one\nline two\n", 12};
    TextReader reader(source);
    Chunk chunk;
    ASSERT_TRUE(reader.read_chunk(chunk));
    EXPECT_EQ(chunk.bytes(), "line one\n");
    reader.read_chunk(chunk);
    EXPECT_TRUE(reader.failed());
    EXPECT_FALSE(reader.at_end());
    EXPECT_FALSE(reader.read_chunk(chunk));
    EXPECT_FALSE(reader.at_end());

    test::FailingSource broken{"7\n", 0};
    TextReader count_reader(broken);
    EXPECT_EQ(count_reader.read_count_token().value, 0);
    EXPECT_TRUE(count_reader.failed());
    EXPECT_FALSE(count_reader.at_end());
}

// Each chunk tells the raw bytes it was read from, however the source hands
// them out: CR LF is one character of two bytes, a lone CR one of one, and
// the bytes a Ctrl-Z hid can be read past the end of the text.
TEST(Chunk, TellsWhereItsRawBytesLay) {
    struct Want {
        std::uint64_t offset, raw_size;
        LineEnd end;
        bool lone_cr;
    };
    const std::string raw = "ab\r\n\r\nx\ry\n" + std::string(81, 'z') + "\r\nlast\x1Ahidden\r\n";
    const std::vector<Want> want = {{0, 4, LineEnd::crlf, false},  {4, 2, LineEnd::crlf, false},
                                    {6, 4, LineEnd::lf, true},     {10, 80, LineEnd::none, false},
                                    {90, 3, LineEnd::crlf, false}, {93, 4, LineEnd::none, false}};
    for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{5}, SIZE_MAX}) {
        MemorySource source{raw, piece};
        TextReader reader(source);
        Chunk chunk;
        for (const Want& w : want) {
            ASSERT_TRUE(reader.read_chunk(chunk)) << piece;
            EXPECT_EQ(chunk.offset(), w.offset) << piece;
            EXPECT_EQ(chunk.raw_size(), w.raw_size) << piece;
            EXPECT_EQ(chunk.line_end(), w.end) << piece;
            EXPECT_EQ(chunk.has_lone_cr(), w.lone_cr) << piece;
        }
        EXPECT_FALSE(reader.read_chunk(chunk));
        EXPECT_EQ(reader.ctrl_z(), std::optional<std::uint64_t>(97)) << piece;
        std::string hidden;
        char block[3];
        for (ReadResult got; (got = reader.read_past_end(block)).size != 0;) hidden.append(block, got.size);
        EXPECT_EQ(hidden, "hidden\r\n") << piece;
        EXPECT_EQ(reader.source_bytes(), raw.size()) << piece;
    }
    MemorySource plain{"no Ctrl-Z\n"};
    TextReader reader(plain);
    Chunk chunk;
    while (reader.read_chunk(chunk)) {
    }
    EXPECT_FALSE(reader.ctrl_z());
    char block[8];
    const ReadResult past = reader.read_past_end(block);
    EXPECT_EQ(past.size, 0u);
    EXPECT_FALSE(past.failed());
}

TEST(Chunk, TestsAndTextStopAtTheFirstZeroByte) {
    MemorySource source{std::string_view("\0;ab\n;x\0y\n", 10)};
    TextReader reader(source);
    Chunk chunk;
    ASSERT_TRUE(reader.read_chunk(chunk));
    EXPECT_EQ(chunk.text(), "");
    EXPECT_FALSE(chunk.is_separator());
    ASSERT_TRUE(reader.read_chunk(chunk));
    EXPECT_EQ(chunk.text(), ";x");
    EXPECT_TRUE(chunk.is_separator());
}

std::string written(std::string_view text) {
    StringSink sink;
    TextWriter writer(sink);
    writer.write(text);
    EXPECT_TRUE(writer.flush());
    return sink.data;
}

TEST(TextWriter, StoresEachLineEndAsCrLfAndAddsNothing) {
    EXPECT_EQ(written("a\nb"), "a\r\nb");
    EXPECT_EQ(written("\r\n\n"), "\r\r\n\r\n");
    EXPECT_EQ(written("\x1A\001\a%d"), "\x1A\001\a%d");
    EXPECT_EQ(written(""), "");
    const std::string big(100000, '\n');
    EXPECT_EQ(written(big), [&] {
        std::string out;
        for (std::size_t i = 0; i < big.size(); ++i) out += "\r\n";
        return out;
    }());
}

TEST(TextWriter, RemembersAFailedWriteOrFlush) {
    StringSink failing_write;
    failing_write.fail_writes = true;
    TextWriter first(failing_write);
    first.write("text\n");
    EXPECT_FALSE(first.flush());
    EXPECT_TRUE(first.failed());

    StringSink failing_flush;
    failing_flush.fail_flush = true;
    TextWriter second(failing_flush);
    second.write("text\n");
    EXPECT_FALSE(second.flush());
}

std::string copied(std::string_view raw) {
    MemorySource source{raw, 3};
    TextReader reader(source);
    StringSink sink;
    TextWriter writer(sink);
    copy_text(reader, writer);
    EXPECT_TRUE(writer.flush());
    return sink.data;
}

TEST(CopyRule, WritesExactlyTheTextOfTheFile) {
    EXPECT_EQ(copied(""), "");
    EXPECT_EQ(copied("Hello\r\n"), "Hello\r\n");
    EXPECT_EQ(copied("no newline at end"), "no newline at end");
    EXPECT_EQ(copied("Hello\r\n\x1Amore text\r\n"), "Hello\r\n");
    EXPECT_EQ(copied("A\r\r\n"), "A\r\r\n");
    EXPECT_EQ(copied("bare\nlf\n"), "bare\r\nlf\r\n");
    EXPECT_EQ(copied("100% \001hred\r\n"), "100% \001hred\r\n");
    EXPECT_EQ(copied(std::string(200, 'w') + "\r\n"), std::string(200, 'w') + "\r\n");
    // A zero byte ends what is written of its chunk: the rest of its line,
    // line end included, or of its 80-character piece of a longer line.
    EXPECT_EQ(copied(std::string("ab\0cd\r\nnext\r\n", 13)), "abnext\r\n");
    EXPECT_EQ(copied(std::string(10, 'a') + std::string(1, '\0') + std::string(79, 'b') + "c\r\n"),
              std::string(10, 'a') + std::string(10, 'b') + "c\r\n");
}

// Hands out `lead` and then lines of "y" without end (up to a bound, so that
// a reader that never stops fails rather than hangs), counting the bytes.
class EndlessSource final : public ByteSource {
  public:
    explicit EndlessSource(std::string lead = "") : lead_(std::move(lead)) {}
    ReadResult read(std::span<char> into) override {
        if (taken >= bound) return {};
        for (char& c : into) {
            // Within the lead, `taken` is below its size, which fits.
            c = taken < lead_.size() ? lead_[static_cast<std::size_t>(taken)] : (taken % 2 == 0 ? 'y' : '\n');
            ++taken;
        }
        return {into.size()};
    }
    static constexpr std::uint64_t bound = std::uint64_t{64} << 20;
    std::uint64_t taken = 0;

  private:
    std::string lead_;
};

// Once a write has failed, the copy and the entry scan read no further: a
// header without end must not keep a full disk full.
TEST(CopyRule, StopsAtTheFirstFailedWrite) {
    StringSink full;
    full.fail_writes = true;

    EndlessSource endless;
    TextReader header(endless);
    TextWriter out(full);
    copy_text(header, out);
    EXPECT_TRUE(out.failed());
    EXPECT_LT(endless.taken, std::uint64_t{1} << 20);

    EndlessSource entries("1\n;\n");
    TextReader data(entries);
    EXPECT_EQ(data.read_count_token().value, 1);
    TextWriter entry_out(full);
    scan_entry(data, Layout::multi_line, 1, entry_out);
    EXPECT_TRUE(entry_out.failed());
    EXPECT_LT(entries.taken, std::uint64_t{1} << 20);
}

}  // namespace
}  // namespace wug

namespace wug {
namespace {

// Skipping must leave the reader exactly where that many read_chunk() calls
// would, for every block size and place of a long line, lone CR or Ctrl-Z,
// with the kernel this processor runs (each is held to the chunk starts on
// its own below) or without one.
TEST(TextReader, SkipsExactlyLikeReadingChunkByChunk) {
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"word ",
                                             "x",
                                             ";",
                                             "*",
                                             ";sep",
                                             "\r\n",
                                             "\r\n",
                                             "\n",
                                             "\n",
                                             "\r",
                                             "\x1A",
                                             std::string(1, '\0'),
                                             std::string(77, 'w'),
                                             std::string(79, 'v'),
                                             std::string(100, 'u')};
    std::vector<std::string> inputs;
    for (int i = 0; i < 120; ++i) {
        std::string input;
        const int count = 20 + static_cast<int>(random() % 700);
        for (int j = 0; j < count; ++j) {
            std::size_t which = random() % pieces.size();
            // Most inputs are clean text, as real datafiles are.
            if (i % 3 != 0 && (pieces[which] == "\r" || pieces[which] == "\x1A")) which = 0;
            input += pieces[which];
        }
        inputs.push_back(input);
    }
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += i % 3 == 0 ? ";\r\n" : "entry line " + std::to_string(i) + "\r\n";
    inputs.push_back(lines);
    inputs.push_back(std::string(70, 'a') + "\r\n" + std::string(10, 'b') + "\r\n;\r\n" + lines);
    // Long lines with a separator mark where a later chunk of theirs begins,
    // or a byte before or after it, among separator lines and short ones.
    const std::size_t long_lines[] = {79, 80, 81, 159, 160, 161, 400, 5000};
    for (const std::size_t length : long_lines) {
        // The mark a byte before a later chunk of the line begins, where it
        // begins, and a byte after.
        for (const std::size_t off_by : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
            for (const std::string end : {"\n", "\r\n"}) {
                std::string line(length, 'l');
                for (std::size_t at = chunk_capacity - 1 + off_by; at < length; at += chunk_capacity)
                    line[at] = at % 2 == 0 ? '*' : ';';
                std::string input = "3" + end;
                for (int i = 0; i < 40; ++i) input += (i % 4 == 0 ? ";" : "text of a wug") + end + line + end;
                inputs.push_back(input);
            }
        }
    }

    const std::size_t pieces_read[] = {65, 100, 129, 1000, 4096, SIZE_MAX};
    for (const std::string& input : inputs) {
        const Expected want = reference(input, false, SIZE_MAX);
        std::vector<std::size_t> delivered;  // indexes of reads that delivered
        for (std::size_t i = 0; i < want.reads.size(); ++i)
            if (want.reads[i].delivered) delivered.push_back(i);
        for (const bool every : {true, false}) {
            std::vector<std::size_t> matches;  // positions in `delivered` that count
            for (std::size_t d = 0; d < delivered.size(); ++d) {
                const std::string& c = want.reads[delivered[d]].chunk;
                if (every || c.front() == ';' || c.front() == '*') matches.push_back(d);
            }
            std::vector<std::uint64_t> counts = {
                0, 1, 2, 3, matches.size() / 2, matches.size(), matches.size() + 1, UINT64_MAX};
            for (int extra = 0; extra < 3 && !matches.empty(); ++extra)
                counts.push_back(random() % matches.size());
            {
                for (const std::size_t piece : pieces_read) {
                    for (const std::uint64_t count : counts) {
                        MemorySource source{input, piece};
                        TextReader reader(source);
                        const std::uint64_t found =
                            every ? reader.skip_chunks(count) : reader.skip_separators(count);
                        const bool reached = count <= matches.size();
                        const auto where = ::testing::Message()
                                           << "piece " << piece << " every " << every << " count " << count
                                           << " input " << ::testing::PrintToString(input.substr(0, 200));
                        ASSERT_EQ(found, reached ? count : matches.size()) << where;
                        // Reached, the count is at most matches.size(): an index.
                        const std::size_t last =
                            reached && count > 0 ? static_cast<std::size_t>(count - 1) : 0;
                        const std::size_t next = count == 0 ? 0
                                                 : reached  ? matches[last] + 1
                                                            : delivered.size();
                        const bool at_end = count == 0 ? false
                                            : reached  ? want.reads[delivered[matches[last]]].at_end
                                                       : true;
                        ASSERT_EQ(reader.at_end(), at_end) << where;
                        Chunk chunk;
                        for (std::size_t d = next; d < delivered.size(); ++d) {
                            ASSERT_TRUE(reader.read_chunk(chunk)) << where << " chunk " << d;
                            ASSERT_EQ(chunk.bytes(), want.reads[delivered[d]].chunk)
                                << where << " chunk " << d;
                        }
                        ASSERT_FALSE(reader.read_chunk(chunk)) << where;
                        ASSERT_TRUE(reader.at_end()) << where;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace wug

namespace wug {
namespace {

// Where text without Ctrl-Z or lone CR begins its chunks, in raw offsets: a
// chunk is up to chunk_capacity characters or through a line end, CR LF one
// character of two bytes.
std::vector<std::size_t> raw_chunk_starts(const std::string& raw) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < raw.size();) {
        starts.push_back(i);
        for (std::size_t taken = 0; i < raw.size() && taken < chunk_capacity; ++taken) {
            const bool crlf = raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n';
            const bool line_end = crlf || raw[i] == '\n';
            i += crlf ? 2 : 1;
            if (line_end) break;
        }
    }
    return starts;
}

// A scan may stop anywhere, but only where a chunk starts, having counted
// exactly the chunks before it: for every kernel, from every chunk start of
// long lines of every length near the size of a chunk, to every end.
TEST(LineScan, StopsAtAChunkStartHavingCountedTheChunksBefore) {
    std::string text = "12\r\n";
    std::mt19937 random(11);
    for (std::size_t length = 1; length < 260; ++length) {
        std::string line(length, 'x');
        // Marks here and there, some where a later chunk of the line begins.
        for (std::size_t at = 0; at < length; ++at) {
            if (random() % 23 == 0) line[at] = random() % 2 == 0 ? ';' : '*';
        }
        const char* end = random() % 3 == 0 ? "\n" : "\r\n";
        text += (length % 5 == 0 ? std::string(";") + end : std::string()) + line + end;
    }
    // A line that fills a chunk but for its CR LF, at every distance from
    // where a scan starts.
    for (std::size_t pad = 0; pad < 64; ++pad)
        text += std::string(pad, 'p') + "\r\n" + std::string(79, 'f') + "\r\n";
    const std::vector<std::size_t> starts = raw_chunk_starts(text);
    for (const LineScanKernel& kernel : line_scan_kernels()) {
        const LineScanner scan = kernel.scan;
        for (std::size_t from = 0; from < starts.size(); from += 5) {
            const std::size_t start = starts[from];
            // Every end within a few long lines, and further on a few.
            for (std::size_t end = start + 1; end <= text.size(); end += end < start + 700 ? 1 : 97) {
                for (const bool every : {true, false}) {
                    const LineScan got = scan(text.data(), start, end, UINT64_MAX, every);
                    const auto where = ::testing::Message() << "kernel " << kernel.name << " start " << start
                                                            << " end " << end << " every " << every;
                    ASSERT_TRUE(std::binary_search(starts.begin(), starts.end(), got.resume)) << where;
                    ASSERT_GE(got.resume, start) << where;
                    ASSERT_LE(got.resume, end) << where;
                    std::uint64_t before = 0;
                    for (std::size_t i = from; i < starts.size() && starts[i] < got.resume; ++i) {
                        if (every || is_separator(text[starts[i]])) ++before;
                    }
                    ASSERT_EQ(got.counted, before) << where;
                }
            }
        }
    }
}

// Every kernel's stop search finds what the plain loop finds, from every
// start to every end around the sixteen-byte steps.
TEST(LineScan, FindsWhatThePlainSearchFinds) {
    for (const std::string& text : test::kernel_test_texts()) {
        const char* begin = text.data();
        for (std::size_t from = 0; from <= text.size(); ++from) {
            for (std::size_t to = from; to <= text.size(); ++to) {
                const char* want = find_stop(begin + from, begin + to);
                for (const LineScanKernel& kernel : line_scan_kernels()) {
                    const auto where = ::testing::Message() << kernel.name << " from " << from << " to " << to
                                                            << " in " << ::testing::PrintToString(text);
                    ASSERT_EQ(kernel.find_stop(begin + from, begin + to), want) << where;
                }
            }
        }
    }
}

// One pass over every entry must show each entry exactly as the scan for
// that entry alone writes it.
TEST(EntryWalk, ShowsEveryEntryAsItsOwnScanWould) {
    std::mt19937 random(42);
    const std::vector<std::string> pieces = {
        "word ", ";", "*", "\r\n", "\n", "\r", std::string(1, '\0'), std::string(85, 'x'), "\x1A", " ", "7"};
    std::vector<std::string> inputs = {
        "3\n;\nA\n;\nB\n;\nC\n;\n",  "2\n;\nA1\n;\nB1\n", "3\nalpha\nbeta\ngamma\n", "4\n", "4", "",
        "1\npreamble\n;\nonly\n;\n", "2\n;\n;\nB\n;\n"};
    for (int i = 0; i < 300; ++i) {
        std::string input = std::to_string(random() % 9) + (random() % 2 == 0 ? "\r\n" : " ");
        const int count = static_cast<int>(random() % 30);
        for (int j = 0; j < count; ++j) input += pieces[random() % pieces.size()];
        inputs.push_back(input);
    }
    for (const std::string& input : inputs) {
        for (const Layout layout : {Layout::single_line, Layout::multi_line}) {
            MemorySource source{input, 7};
            TextReader reader(source);
            (void)reader.read_count_token();
            EntryWalk walk(reader, layout);
            std::vector<std::string> shown(1);
            std::uint64_t separators = 0;
            while (walk.next()) {
                if (walk.separator()) {
                    ++separators;
                    EXPECT_EQ(walk.opened(), separators);
                    EXPECT_EQ(walk.entry(), 0u);
                }
                // No more WUGs than bytes: the number is an index.
                ASSERT_LE(walk.entry(), input.size());
                const auto entry = static_cast<std::size_t>(walk.entry());
                if (entry >= shown.size()) shown.resize(entry + 1);
                if (entry != 0) shown[entry] += std::string(walk.chunk().text());
            }
            EXPECT_TRUE(reader.at_end());
            for (std::size_t k = 1; k <= shown.size() + 1; ++k) {
                const std::string want =
                    test::reference_entry(input, static_cast<int>(layout), static_cast<std::int64_t>(k));
                const std::string got = k < shown.size() ? shown[k] : "";
                EXPECT_EQ(got, want) << "entry " << k << " layout " << static_cast<int>(layout) << " of "
                                     << ::testing::PrintToString(input);
            }
        }
    }
}

TEST(EntryWalk, CountsMultiLineEntriesAsTheSeparatorsLessTheClosingOne) {
    EXPECT_EQ(multi_line_entries(0), 0u);
    EXPECT_EQ(multi_line_entries(1), 0u);
    EXPECT_EQ(multi_line_entries(4), 3u);
}

// The WUGs a file holds as the count line should say: blank lines after
// the last WUG are no WUG of their own, an empty WUG between separator
// lines is one, and text after the last separator line makes one more.
TEST(EntryTally, CountsTheWugsACountLineShouldSay) {
    struct Case {
        std::string_view what;
        Layout layout;
        std::string data;
        std::uint64_t entries;
        bool unclosed;
    };
    const Case cases[] = {
        {"single-line", Layout::single_line, "3\r\nA\r\nB\r\nC\r\n", 3, false},
        {"single-line, blank lines at the end", Layout::single_line, "3\r\nA\r\nB\r\nC\r\n\r\n \t\r\n", 3,
         false},
        {"single-line, blank line inside", Layout::single_line, "3\r\nA\r\n\r\nC\r\n", 3, false},
        {"single-line, no line end", Layout::single_line, "2\r\nA\r\nB", 2, false},
        {"single-line, count line only", Layout::single_line, "4\r\n", 0, false},
        {"single-line, long line", Layout::single_line, "1\r\n" + std::string(100, 'x') + "\r\n", 2, false},
        {"single-line, zero byte shows nothing", Layout::single_line, std::string("2\r\nA\r\n\0B\r\n", 10), 1,
         false},
        {"multi-line", Layout::multi_line, "2\r\n;\r\nA\r\n;\r\nB\r\n;\r\n", 2, false},
        {"multi-line, blank lines after the last", Layout::multi_line,
         "2\r\n;\r\nA\r\n;\r\nB\r\n;\r\n\r\n\r\n", 2, false},
        {"multi-line, empty WUG", Layout::multi_line, "2\r\n;\r\n;\r\nB\r\n;\r\n", 2, false},
        {"multi-line, no closing separator", Layout::multi_line, "2\r\n;\r\nA\r\n;\r\nB\r\n", 2, true},
        {"multi-line, one separator and text", Layout::multi_line, "1\r\n;\r\nA\r\n", 1, true},
        {"multi-line, no separator", Layout::multi_line, "1\r\nA\r\n", 0, false},
        {"multi-line, one separator", Layout::multi_line, "1\r\n;\r\n", 0, false},
    };
    for (const Case& c : cases) {
        MemorySource source(c.data);
        TextReader reader(source);
        (void)reader.read_count_token();
        EntryWalk walk(reader, c.layout);
        EntryTally tally(c.layout);
        while (walk.next()) tally.add(walk);
        EXPECT_EQ(tally.entries(), c.entries) << c.what;
        EXPECT_EQ(tally.last_unclosed(), c.unclosed) << c.what;
    }
    EXPECT_TRUE(is_blank(" \t\r\n\v\f"));
    EXPECT_TRUE(is_blank(""));
    EXPECT_FALSE(is_blank(" x "));
    EXPECT_FALSE(is_blank("\x01n"));
}

}  // namespace
}  // namespace wug
