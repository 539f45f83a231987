#pragma once

// The plain line search, shared by the translation units that compile it
// for different instruction sets; each keeps its own copy.

#include <bit>

#include "wugcheck/plain_lines.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define WUG_PLAIN_X86 1
#include <immintrin.h>
#endif

namespace wug::check {

namespace {

constexpr std::size_t group = 64;

struct Masks {
    std::uint64_t lf;
    std::uint64_t cr;
    std::uint64_t control;  // bytes below 0x20 and DEL
};

struct GroupMasks {
    Masks plain;
    std::uint64_t separator;  // separator marks
    std::uint64_t blankish;   // a space, CR or LF: what a blank line may begin with
};

// Set bits, without the instruction where the processor may lack it.
inline std::size_t count_bits(std::uint64_t bits) noexcept {
    std::size_t count = 0;
    for (; bits != 0; bits &= bits - 1) ++count;
    return count;
}

struct Portable {
    static std::size_t count(std::uint64_t bits) noexcept { return count_bits(bits); }
    static GroupMasks group_masks(const char* p) noexcept {
        GroupMasks m{masks(p), 0, 0};
        for (unsigned i = 0; i < group; ++i) {
            const std::uint64_t bit = std::uint64_t{1} << i;
            if (is_separator(p[i])) m.separator |= bit;
            if (p[i] == ' ' || p[i] == '\r' || p[i] == '\n') m.blankish |= bit;
        }
        return m;
    }
    static Masks masks(const char* p) noexcept {
        Masks m{0, 0, 0};
        for (unsigned i = 0; i < group; ++i) {
            const auto c = static_cast<unsigned char>(p[i]);
            const std::uint64_t bit = std::uint64_t{1} << i;
            if (c == '\n') m.lf |= bit;
            if (c == '\r') m.cr |= bit;
            if (c < 0x20 || c == 0x7F) m.control |= bit;
        }
        return m;
    }
};

// Line ends at the start of `bytes`, of lines with the bytes of plain ones.
template <class Kernel>
PlainScan find(const char* bytes, std::size_t size, std::uint32_t* ends, std::size_t most) noexcept {
    PlainScan scan;
    std::size_t start = 0;
    // Four line ends are written for every group whatever it holds, which
    // leaves no branch to guess for most groups: room is kept for them.
    constexpr std::size_t written = 4;
    for (std::size_t g = 0; g + group < size && scan.lines + group + written <= most; g += group) {
        const Masks m = Kernel::masks(bytes + g);
        // A CR right before LF is half of the line end; the byte after the
        // group is looked at for the last.
        const std::uint64_t lf_next = (m.lf >> 1) | (bytes[g + group] == '\n' ? std::uint64_t{1} << 63 : 0);
        const std::uint64_t odd = m.control & ~m.lf & ~(m.cr & lf_next);
        std::uint64_t lf = m.lf;
        // Lines that end before an odd byte are still plain; the one that
        // holds it is not.
        if (odd != 0) lf &= (std::uint64_t{1} << std::countr_zero(odd)) - 1;
        std::uint32_t* out = ends + scan.lines;
        const std::size_t found = Kernel::count(lf);
        for (std::size_t i = 0; i < written; ++i) {
            out[i] = static_cast<std::uint32_t>(g + static_cast<std::size_t>(std::countr_zero(lf)));
            lf &= lf - 1;
        }
        for (std::size_t i = written; lf != 0; ++i, lf &= lf - 1) {
            out[i] = static_cast<std::uint32_t>(g + static_cast<std::size_t>(std::countr_zero(lf)));
        }
        scan.lines += found;
        if (found != 0) start = out[found - 1] + std::size_t{1};
        // The line that goes on past this group is not plain, or too long.
        if (odd != 0 || g + group - start > plain_line_limit + 1) {
            scan.stopped = true;
            return scan;
        }
    }
    return scan;
}

// Bits 0 to `bit` - 1.
constexpr std::uint64_t below(unsigned bit) noexcept {
    return bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
}

template <class Kernel>
PlainGroups take_groups(const char* bytes, std::size_t size, const PlainWugs& open, PlainSeparator* records,
                        std::size_t most) noexcept {
    PlainGroups run;
    // Lines are told apart by the byte they begin with. The line open at a
    // group's start began at its first byte or in an earlier group; such a
    // line (pending) is counted as if it began at the first byte, where no
    // other line can then begin. Branches are kept for what is rare: most
    // WUGs have text and too few lines to be too tall, and only counts of
    // them are kept.
    std::uint64_t start_carry = 1;  // a line begins at the first byte
    std::uint64_t cr_carry = 0;     // the byte before the group is a CR
    std::uint64_t pending = 0;      // 1: the open line began in an earlier group
    std::uint64_t pending_separator = 0;
    std::size_t last_end = 0;  // one past the last LF taken
    std::uint64_t open_lines = open.lines;
    bool open_text = open.text;
    const std::uint64_t tall = open.tall_lines;
    for (std::size_t g = 0; g + group < size && run.records + plain_record_room <= most; g += group) {
        const GroupMasks m = Kernel::group_masks(bytes + g);
        const std::uint64_t lf = m.plain.lf;
        const std::uint64_t lf_next = (lf >> 1) | (bytes[g + group] == '\n' ? std::uint64_t{1} << 63 : 0);
        const std::uint64_t odd = m.plain.control & ~lf & ~(m.plain.cr & lf_next);
        const std::uint64_t starts = (lf << 1) | start_carry;
        if (odd != 0 || (starts & m.blankish) != 0) break;
        if (lf == 0) {
            // A line that goes on through the group, still short enough.
            if (g + group - last_end > plain_line_limit) break;
            pending_separator = pending != 0 ? pending_separator : m.separator & start_carry;
            pending |= start_carry;
            start_carry = 0;
            cr_carry = m.plain.cr >> 63;
            continue;
        }
        const auto first_lf = static_cast<unsigned>(std::countr_zero(lf));
        const auto last_lf = static_cast<unsigned>(63 - std::countl_zero(lf));
        // The first line the group ends: at most the limit and its line
        // end; lines inside the group are shorter than a group anyway.
        if (g + first_lf - last_end > plain_line_limit) break;
        const std::uint64_t taken = (starts | pending) & below(last_lf + 1);
        const std::uint64_t marks = (m.separator & ~pending) | pending_separator;
        const std::uint64_t separator_starts = taken & marks;
        const std::uint64_t text_starts = taken & ~marks;
        const std::uint64_t lines_before = run.lines;

        // Counted the same way whether or not a separator line begins in
        // the group, which is as hard to guess as a coin: with none, the
        // first and the last separator lines are past the group's end.
        const auto first_at = static_cast<unsigned>(std::countr_zero(separator_starts));
        const auto after_last = 64U - static_cast<unsigned>(std::countl_zero(separator_starts));
        const std::uint64_t first_lines = open_lines + Kernel::count(text_starts & below(first_at));
        const bool first_text = open_text || first_lines != open_lines;
        const std::uint64_t texts_after = Kernel::count(text_starts & ~below(after_last));
        const bool none = separator_starts == 0;
        if (!none) {
            // Every separator line taken ends at an LF of the group:
            // subtracting its start clears that LF, and no other. The line
            // after it begins right after.
            const std::uint64_t separator_ends = lf & ~(lf - separator_starts);
            const bool empty_inside = ((separator_ends << 1) & separator_starts) != 0;
            // The WUGs between two separator lines of the group have
            // fewer lines than the group has.
            const bool tall_inside = first_at + 1 != after_last && Kernel::count(text_starts) >= tall;
            if (!first_text || first_lines >= tall || empty_inside || tall_inside) [[unlikely]] {
                std::uint64_t lines = open_lines;
                bool text = open_text;
                unsigned from = 0;
                for (std::uint64_t left = separator_starts; left != 0; left &= left - 1) {
                    const auto at = static_cast<unsigned>(std::countr_zero(left));
                    const std::uint64_t here = Kernel::count(text_starts & below(at) & ~below(from));
                    lines += here;
                    text = text || here != 0;
                    if (!text || lines >= tall)
                        records[run.records++] = {run.separators, run.opened, lines, text};
                    run.opened = lines_before + Kernel::count(taken & below(at));
                    ++run.separators;
                    lines = 0;
                    text = false;
                    from = at + 1;
                }
                run.separators -= Kernel::count(separator_starts);
            }
        }
        run.separators += Kernel::count(separator_starts);
        const std::uint64_t opened = lines_before + Kernel::count(taken & below(after_last - 1));
        run.opened = none ? run.opened : opened;
        open_lines = (none ? open_lines : 0) + texts_after;
        open_text = (none && open_text) || texts_after != 0;

        const std::uint64_t crlf_ends = lf & ((m.plain.cr << 1) | cr_carry);
        const std::size_t ended = Kernel::count(lf);
        const std::size_t crlf = Kernel::count(crlf_ends);
        run.lines += ended;
        run.crlf += crlf;
        if (run.first_crlf == 0 && crlf_ends != 0) {
            run.first_crlf = lines_before +
                             Kernel::count(lf & below(static_cast<unsigned>(std::countr_zero(crlf_ends)))) +
                             1;
        }
        if (run.first_lf == 0 && crlf != ended) {
            const std::uint64_t lf_ends = lf & ~crlf_ends;
            run.first_lf = lines_before +
                           Kernel::count(lf & below(static_cast<unsigned>(std::countr_zero(lf_ends)))) + 1;
        }
        last_end = g + last_lf + 1;
        run.taken = last_end;
        // The line left open begins right after the last LF.
        pending = last_lf != 63 ? 1 : 0;
        pending_separator = last_lf != 63 ? (m.separator >> (last_lf + 1)) & 1 : 0;
        start_carry = last_lf == 63 ? 1 : 0;
        cr_carry = m.plain.cr >> 63;
    }
    run.text_lines = open_lines;
    run.text = open_text;
    return run;
}

}  // namespace

}  // namespace wug::check
