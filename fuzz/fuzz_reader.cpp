// The reading layer on arbitrary bytes, checked against the plain rules: the
// chunks, the end-of-file condition, skipping, the count token and the copy.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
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
    // Two bytes choose the most bytes a read of the source hands out, which
    // puts the edges of the reader's block; the rest is the file.
    const std::size_t pieces[] = {1, 2, 3, 7, 64, 65, 80, 81, 100, 128, 4096, SIZE_MAX};
    const std::size_t piece = (data[1] & 1) != 0 ? (data[0] | 1u) : pieces[data[0] % std::size(pieces)];
    const std::string raw(reinterpret_cast<const char*>(data) + 2, size - 2);

    // Chunk by chunk, with and without the count token first.
    for (const bool with_count : {false, true}) {
        const wug::test::Expected want = wug::test::reference(raw, with_count, SIZE_MAX);
        wug::MemorySource source{raw, piece};
        wug::TextReader reader(source);
        std::uint64_t offset = 0;  // where the next chunk's raw bytes begin
        if (with_count) {
            const wug::CountToken token = reader.read_count_token();
            check(token.value == want.count, "count token");
            check(reader.at_end() == want.at_end_after_count, "end after count token");
            if (token.found) {
                check(raw.substr(token.offset, token.head.size()) == token.head, "count token's bytes");
                offset = token.offset + token.size;
            } else {
                offset = raw.size();
            }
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
                // The raw bytes it came from read as it, one after another.
                check(chunk.offset() == offset, "chunk offset");
                offset = chunk.offset() + chunk.raw_size();
                const std::string from = raw.substr(chunk.offset(), chunk.raw_size());
                check(wug::test::text_mode(from) == chunk.bytes(), "chunk's raw bytes");
                check(
                    (chunk.line_end() == wug::LineEnd::crlf) == (from.size() >= 2 && from.ends_with("\r\n")),
                    "chunk's line end");
                joined += chunk.bytes();
                const bool ends_line = chunk.bytes().back() == '\n';
                check(ends_line || chunk.bytes().size() == 80 || reader.at_end(), "chunk ends where it may");
            }
        }
        check(i == want.reads.size(), "fewer reads than the rules make");
        check(!reader.failed(), "no read error");
        // What a Ctrl-Z hid, read raw.
        const std::size_t ctrl_z = raw.find('\x1A');
        check(reader.ctrl_z() ==
                  (ctrl_z == std::string::npos ? std::nullopt : std::optional<std::uint64_t>(ctrl_z)),
              "Ctrl-Z offset");
        std::string rest;
        char block[37];
        for (;;) {
            const wug::ReadResult got = reader.read_past_end(block);
            check(!got.failed(), "read past the end");
            if (got.size == 0) break;
            rest.append(block, got.size);
        }
        check(rest == (ctrl_z == std::string::npos ? "" : raw.substr(ctrl_z + 1)), "bytes past the Ctrl-Z");
        check(reader.source_bytes() == raw.size(), "source bytes");
        if (!with_count) check(joined == wug::test::text_mode(raw), "chunks join to the text");
    }

    // Skipping lands where reading would.
    const std::uint64_t separators = wug::test::reference_separators(raw);
    for (const std::uint64_t count : {std::uint64_t{1}, separators / 2 + 1, separators, UINT64_MAX}) {
        wug::MemorySource skip_source{raw, piece};
        wug::TextReader skipper(skip_source);
        wug::MemorySource read_source{raw, piece};
        wug::TextReader reader(read_source);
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
    wug::TextReader copy_reader(copy_source);
    wug::test::StringSink sink;
    wug::TextWriter writer(sink);
    wug::copy_text(copy_reader, writer);
    check(writer.flush(), "copy flush");
    check(sink.data == wug::test::crlf(wug::test::reference_copy(raw)), "copy rule");
    return 0;
}
