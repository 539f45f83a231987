#include "wugcheck/fix_count.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <vector>

#include "io/platform.h"
#include "io/replaced_file.h"
#include "io/stdio_file.h"

namespace wug::wugcheck {

namespace {

std::string reason(int error, const char* otherwise) { return error == 0 ? otherwise : std::strerror(error); }

bool put(ByteSink& sink, std::string_view bytes) {
    return bytes.empty() || sink.write(std::span<const char>(bytes.data(), bytes.size()));
}

}  // namespace

std::optional<std::string> fix_count(const std::string& path, const DatafileResult& checked) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return "not a regular file";
    ReplacedFile out("wugcheck");
    errno = 0;
    if (!out.open(path)) {
        if (!may_write(path)) return "the file is read-only";
        return "cannot make the new file beside it: " + reason(errno, "permission denied");
    }
    errno = 0;
    StdioFile in = StdioFile::open_read(path);
    if (!in.is_open()) return "cannot open it again: " + reason(errno, "no such file");

    ByteSink& sink = out.bytes();
    const std::string number = std::to_string(checked.wugs);
    const CountToken& token = checked.token;
    // Without a count line, one goes in front, ending as the file's lines do.
    const bool insert = !token.is_number();
    std::uint64_t replace_from = 0;
    std::uint64_t replace_to = 0;
    if (insert) {
        if (!put(sink, number + (checked.first_line_end == LineEnd::lf ? "\n" : "\r\n"))) {
            return "writing the new file failed: " + reason(errno, "input/output error");
        }
    } else {
        replace_from = token.offset;
        replace_to = token.offset + token.number_size;
    }

    std::vector<char> block(std::size_t{128} * 1024);
    std::uint64_t offset = 0;
    for (;;) {
        const ReadResult got = in.read(block);
        if (got.failed()) return "reading it again failed: " + reason(got.error, "input/output error");
        if (got.size == 0) break;
        const std::string_view bytes(block.data(), got.size);
        const std::uint64_t end = offset + got.size;
        // The part of this block before, inside and after the old number.
        const auto local = [&](std::uint64_t at) {
            return static_cast<std::size_t>(std::clamp(at, offset, end) - offset);
        };
        const std::size_t from = local(replace_from);
        const std::size_t to = local(replace_to);
        for (std::size_t i = from; i < to; ++i) {
            // The file must still hold the number that was checked.
            const std::uint64_t in_token = offset + i - token.offset;
            const char c = bytes[i];
            // Within the head, the place is below its size, which fits.
            const bool expected = in_token < token.head.size()
                                      ? c == token.head[static_cast<std::size_t>(in_token)]
                                      : c >= '0' && c <= '9';
            if (!expected) return "it changed while it was being checked; nothing was written";
        }
        bool written = put(sink, bytes.substr(0, from));
        if (written && !insert && offset <= replace_from && replace_from < end) written = put(sink, number);
        if (written) written = put(sink, bytes.substr(to));
        if (!written) return "writing the new file failed: " + reason(errno, "input/output error");
        offset = end;
    }
    if (offset != checked.size) return "it changed while it was being checked; nothing was written";
    (void)in.close();
    errno = 0;
    if (!out.commit()) return "writing the new file failed: " + reason(errno, "input/output error");
    return std::nullopt;
}

}  // namespace wug::wugcheck
