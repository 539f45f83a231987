// The reading layer on arbitrary bytes, checked against the plain rules: the
// chunks, the end-of-file condition, skipping, the count token and the copy.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "datafile/text_reader.h"
#include "io/text_writer.h"
#include "tests/reading_rules.h"
#include "tests/support.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        (void)std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // Two bytes choose the block size, the pieces the source hands out and
    // the kernel; the rest is the file.
    const std::size_t blocks[] = {1,  2,  3,   7,   64,   65,
                                  80, 81, 100, 128, 4096, wug::TextReader::default_block_size};
    const std::size_t block = blocks[data[0] % std::size(blocks)];
    const std::size_t piece = (data[0] >> 4) == 0 ? SIZE_MAX : (data[0] >> 4);
    const wug::ScanKernel kernels[] = {wug::ScanKernel::portable, wug::ScanKernel::sse2,
                                       wug::ScanKernel::avx2, wug::ScanKernel::automatic};
    const wug::ScanKernel kernel = kernels[data[1] % std::size(kernels)];
    const std::string raw(reinterpret_cast<const char*>(data) + 2, size - 2);

    // Chunk by chunk, with and without the count token first.
    for (const bool with_count : {false, true}) {
        const wug::test::Expected want = wug::test::reference(raw, with_count, SIZE_MAX);
        wug::MemorySource source{raw, piece};
        wug::TextReader reader(source, block, kernel);
        if (with_count) {
            check(reader.read_count_token() == want.count, "count token");
            check(reader.at_end() == want.at_end_after_count, "end after count token");
        }
        wug::Chunk chunk;
        std::string joined;
        std::size_t i = 0;
        while (!reader.at_end()) {
            check(i < want.reads.size(), "more reads than the rules allow");
            const bool delivered = reader.read_chunk(chunk);
            const wug::test::Read& w = want.reads[i++];
            check(delivered == w.delivered, "delivered");
            check(chunk.bytes() == w.chunk, "chunk bytes");
            check(reader.at_end() == w.at_end, "end-of-file condition");
            check(chunk.bytes().size() <= 80, "chunk of at most 80");
            if (delivered) {
                joined += chunk.bytes();
                const bool ends_line = chunk.bytes().back() == '\n';
                check(ends_line || chunk.bytes().size() == 80 || reader.at_end(), "chunk ends where it may");
            }
        }
        check(i == want.reads.size(), "fewer reads than the rules make");
        check(!reader.failed(), "no read error");
        if (!with_count) check(joined == wug::test::text_mode(raw), "chunks join to the text");
    }

    // Skipping lands where reading would.
    const std::uint64_t separators = wug::test::reference_separators(raw);
    for (const std::uint64_t count : {std::uint64_t{1}, separators / 2 + 1, separators, UINT64_MAX}) {
        wug::MemorySource skip_source{raw, piece};
        wug::TextReader skipper(skip_source, block, kernel);
        wug::MemorySource read_source{raw, piece};
        wug::TextReader reader(read_source, block, kernel);
        const std::uint64_t skipped = skipper.skip_separators(count);
        std::uint64_t found = 0;
        wug::Chunk chunk;
        while (found < count && reader.read_chunk(chunk))
            if (chunk.is_separator()) ++found;
        check(skipped == found, "separators skipped");
        check(skipper.at_end() == reader.at_end(), "end after skipping");
        wug::Chunk a, b;
        for (;;) {
            const bool more_a = skipper.read_chunk(a);
            const bool more_b = reader.read_chunk(b);
            check(more_a == more_b, "same chunks after skipping");
            if (!more_a) break;
            check(a.bytes() == b.bytes(), "same chunk after skipping");
        }
    }

    // The copy rule writes the text of the file, stored in text mode.
    wug::MemorySource copy_source{raw, piece};
    wug::TextReader copy_reader(copy_source, block, kernel);
    wug::test::StringSink sink;
    wug::TextWriter writer(sink);
    wug::copy_text(copy_reader, writer);
    check(writer.flush(), "copy flush");
    check(sink.data == wug::test::crlf(wug::test::reference_copy(raw)), "copy rule");
    return 0;
}
