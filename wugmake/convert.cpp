#include "wugmake/convert.h"

#include <span>
#include <string>
#include <utility>

#include "datafile/entries.h"
#include "datafile/format.h"
#include "datafile/text_reader.h"
#include "wugmake/line_reader.h"
#include "wugmake/texts.h"
#include "wugmake/wrap.h"

namespace wug::wugmake {

namespace {

constexpr std::size_t code_points = 0x110000;

// The text of a datafile whose lines end in CR alone, as the datafile's
// reader takes it: each CR an LF. A CR LF, should one be among them, stays
// one line end.
class LoneCrAsLf final : public ByteSource {
  public:
    explicit LoneCrAsLf(ByteSource& in) : in_(in) {}
    ReadResult read(std::span<char> into) override {
        for (;;) {
            const ReadResult got = in_.read(into);
            if (got.failed() || got.size == 0) return got;
            std::size_t kept = 0;
            for (std::size_t i = 0; i < got.size; ++i) {
                const char byte = into[i];
                const bool after_cr = std::exchange(after_cr_, byte == '\r');
                if (byte == '\n' && after_cr) continue;
                into[kept++] = byte == '\r' ? '\n' : byte;
            }
            // A read of the LF of a CR LF alone gives nothing, which is no end.
            if (kept > 0) return {kept, 0};
        }
    }

  private:
    ByteSource& in_;
    bool after_cr_ = false;
};

// One input made into entries: the lines its reader finds go into the
// format's entries, and each line of text is wrapped into datafile lines
// for the sink.
class EntryMaker final : public LineEvents, public LineOut {
  public:
    EntryMaker(const TextRules& rules, Format format, std::string_view name, EntrySink& sink,
               Reporter& report, Figures& figures, std::vector<bool>& reported)
        : rules_(rules),
          format_(format),
          name_(name),
          sink_(sink),
          report_(report),
          figures_(figures),
          reported_(reported),
          wrapper_(rules.columns, *this),
          lines_(rules.encoding, format == Format::percent, name, *this) {}

    bool read(ByteSource& in) { return lines_.read(in) && ended(); }

    // A datafile, chunk by chunk as vornwug reads it from after the count:
    // the chunks an entry shows are its text, line ends and all; the rest
    // (what is left of the count line, text before the first separator
    // line) is passed over, and each separator line ends the entry before
    // it as a % line would.
    // A single-line datafile's chunks are each an entry of their own (a
    // reader made for Format::lines), a piece of a long line too.
    bool read_datafile(ByteSource& in, DatafileText datafile) {
        LoneCrAsLf mac(in);
        TextReader text(datafile.cr_alone ? static_cast<ByteSource&>(mac) : in);
        (void)text.read_count_token();
        EntryWalk walk(text, datafile.single_line ? Layout::single_line : Layout::multi_line);
        while (!lines_.stopped() && walk.next()) {
            const Chunk& chunk = walk.chunk();
            if (walk.entry() != 0) {
                lines_.take(chunk.text());
                if (datafile.single_line && chunk.line_end() == LineEnd::none) lines_.pass_over(false, false);
            } else {
                lines_.pass_over(walk.separator(), chunk.line_end() != LineEnd::none);
            }
        }
        if (text.failed()) {
            failed(texts::cannot_be_read(name_, text.error()));
            lines_.stop();
            return false;
        }
        if (lines_.stopped()) return false;
        lines_.finish();
        return ended();
    }

    // A datafile line the wrapping made: past its first, each goes on the
    // input line.
    void line(std::string_view cp437) override { emit(cp437, wrapper_.pieces() > 0); }

  private:
    // --- The lines the reader finds.

    void blank_line() override {
        switch (format_) {
            case Format::percent:
            case Format::datafile:
                if (in_entry_) ++pending_blanks_;
                break;
            case Format::lines:
                empty_entry();
                break;
            case Format::paragraphs:
                in_entry_ = false;
                break;
        }
    }

    void percent_line() override {
        if (in_entry_) {
            in_entry_ = false;  // blank lines at its end are dropped
        } else if (seen_percent_) {
            empty_entry();
        }
        seen_percent_ = true;
    }

    // A line with text belongs to an entry.
    void text_begins(bool after_percent, std::size_t blanks, std::string_view controls) override {
        enter_entry();
        if (lines_.stopped()) return;
        wrapper_.begin();
        if (after_percent) (void)wrapper_.cell("%", 1);
        if (blanks > 0) wrapper_.space(blanks);
        for (const char c : controls) (void)wrapper_.cell({&c, 1}, 1);
    }

    void space(std::size_t columns) override { wrapper_.space(columns); }

    void cell(std::string_view bytes, std::size_t columns) override {
        if (!wrapper_.cell(bytes, columns)) {
            const bool moves = bytes.size() == 2 && static_cast<unsigned char>(bytes[1]) >= 0x7F;
            lines_.fail(moves ? texts::wide_cursor_move(columns, rules_.columns)
                              : texts::wide_code(columns, rules_.columns));
        }
    }

    void text_ends() override {
        wrapper_.end();
        if (wrapper_.pieces() > 1) ++figures_.lines_wrapped;
        if (format_ == Format::lines) in_entry_ = false;
    }

    // A line that fits on one datafile line as it stands, with the wrapping
    // left out, as it would change nothing: false, with nothing taken, when
    // it does not fit.
    bool whole_line(std::string_view text, std::size_t first) override {
        const std::string_view shown = text.substr(0, text.find_last_not_of(' ') + 1);
        // The indentation stays; a separator mark with none before it gets a
        // space, as the wrapping gives it.
        const bool lead = first == 0 && is_separator(shown[0]);
        const std::size_t width = shown.size() + (lead ? 1 : 0);
        if (width > rules_.columns || width > Wrapper::max_bytes) return false;
        enter_entry();
        if (lines_.stopped()) return true;
        if (lead) {
            led_.assign(1, ' ');
            led_ += shown;
            emit(led_, false);
        } else {
            emit(shown, false);
        }
        if (lines_.stopped()) return true;
        if (format_ == Format::lines) in_entry_ = false;
        return true;
    }

    void replaced(char32_t c, std::string_view text) override {
        ++figures_.replaced;
        if (reported_.empty()) reported_.resize(code_points);
        if (!reported_[c]) {
            reported_[c] = true;
            report_.note(texts::not_in_cp437(name_, lines_.line(), c, text));
        }
    }

    void not_utf8() override {
        ++figures_.replaced;
        if (!invalid_reported_) {
            invalid_reported_ = true;
            report_.note(texts::not_utf8(name_, lines_.line()));
        }
    }

    void failed(const std::string& message) override { report_.error(message); }

    // --- Entries.

    // A line with text is in an entry: a new one, or the one going on, with
    // the blank lines kept back before it.
    void enter_entry() {
        if (format_ == Format::lines || !in_entry_) {
            start_entry();
        } else {
            for (; pending_blanks_ > 0 && !lines_.stopped(); --pending_blanks_) emit("", false);
        }
    }

    void start_entry() {
        in_entry_ = true;
        pending_blanks_ = 0;
        ++figures_.entries;
        if (!sink_.begin_entry({name_, lines_.line()})) lines_.stop();
    }

    void empty_entry() {
        ++figures_.entries;
        ++figures_.empty;
        if (empty_in_file_++ == 0) first_empty_line_ = lines_.line();
    }

    void emit(std::string_view cp437, bool wrapped) {
        if (!lines_.stopped() && !sink_.line(cp437, wrapped)) lines_.stop();
    }

    // The input has been read, its last line too: false when that stopped
    // the reading.
    bool ended() {
        if (lines_.stopped()) return false;
        if (empty_in_file_ > 0) report_.note(texts::empty_skipped(name_, first_empty_line_, empty_in_file_));
        return true;
    }

    const TextRules& rules_;
    Format format_;
    std::string_view name_;
    EntrySink& sink_;
    Reporter& report_;
    Figures& figures_;
    std::vector<bool>& reported_;
    Wrapper wrapper_;
    LineReader lines_;

    bool invalid_reported_ = false;
    std::string led_;  // a line given its leading space
    bool in_entry_ = false;
    bool seen_percent_ = false;
    std::uint64_t pending_blanks_ = 0;
    std::uint64_t empty_in_file_ = 0;
    std::uint64_t first_empty_line_ = 0;
};

}  // namespace

bool Converter::convert(ByteSource& in, std::string_view name, Format format, DatafileText datafile) {
    if (format == Format::datafile) {
        if (datafile.single_line) report_.note(texts::single_line_datafile(name));
        if (datafile.cr_alone) report_.note(texts::cr_line_ends(name));
        if (datafile.utf8) report_.note(texts::utf8_datafile(name, datafile.marked));
        TextRules as_shown = rules_;
        as_shown.encoding = datafile.utf8 ? Encoding::utf8 : Encoding::cp437;
        EntryMaker maker(as_shown, datafile.single_line ? Format::lines : format, name, sink_, report_,
                         figures_, reported_);
        return maker.read_datafile(in, datafile);
    }
    EntryMaker maker(rules_, format, name, sink_, report_, figures_, reported_);
    return maker.read(in);
}

}  // namespace wug::wugmake
