#include "wugcheck/fix_count.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace wug::wugcheck {

namespace {

constexpr const char* changed = "it changed while it was being checked; nothing was written";

std::string reason(int error, const char* otherwise) { return error == 0 ? otherwise : std::strerror(error); }

bool put(ByteSink& sink, std::string_view bytes) {
    return bytes.empty() || sink.write(std::span<const char>(bytes.data(), bytes.size()));
}

}  // namespace

std::optional<std::string> fix_count(const std::string& path, HeldFile held, const DatafileResult& checked,
                                     std::uint64_t& names_left_behind) {
    names_left_behind = 0;
    // Nothing held, or nothing known of it: the file the check read may not
    // be the one that would be replaced.
    if (!held.is_open() || !held.known()) return changed;
    if (!held.regular()) return "not a regular file";
    if (!held.writable()) return "the file is read-only";
    ReplacedFile out("wugcheck");
    errno = 0;
    if (!out.open_existing(path, std::move(held))) {
        if (out.changed()) return changed;
        return "cannot make the new file beside it: " + reason(out.error(), "permission denied");
    }

    ByteSink& sink = out.bytes();
    const std::string number = std::to_string(checked.wugs);
    const CountToken& token = checked.token;
    // Without a count line, one goes in front, ending as the file's lines do.
    const bool insert = !token.is_number();
    std::uint64_t replace_from = 0;
    std::uint64_t replace_to = 0;
    if (insert) {
        if (!put(sink, number + (checked.first_line_end == LineEnd::lf ? "\n" : "\r\n"))) {
            return "writing the new file failed: " + reason(out.error(), "input/output error");
        }
    } else {
        replace_from = token.offset;
        replace_to = token.offset + token.number_size;
    }

    // The very file that was checked, and that is replaced, is read.
    std::vector<char> block(std::size_t{128} * 1024);
    std::uint64_t offset = 0;
    for (;;) {
        errno = 0;
        const std::optional<std::size_t> got = out.read_old(block, offset);
        if (!got) return "reading it again failed: " + reason(errno, "input/output error");
        if (*got == 0) break;
        const std::string_view bytes(block.data(), *got);
        const std::uint64_t end = offset + *got;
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
            if (!expected) return changed;
        }
        bool written = put(sink, bytes.substr(0, from));
        if (written && !insert && offset <= replace_from && replace_from < end) written = put(sink, number);
        if (written) written = put(sink, bytes.substr(to));
        if (!written) return "writing the new file failed: " + reason(out.error(), "input/output error");
        offset = end;
    }
    if (offset != checked.size) return changed;
    if (!out.commit()) {
        if (out.changed()) return changed;
        return "writing the new file failed: " + reason(out.error(), "input/output error");
    }
    names_left_behind = out.names_left_behind();
    return std::nullopt;
}

}  // namespace wug::wugcheck
