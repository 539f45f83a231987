#include "wugview/wugview.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/console.h"
#include "datafile/entries.h"
#include "datafile/entry_tally.h"
#include "datafile/text_reader.h"
#include "display/at_codes.h"
#include "display/cp437_from_unicode.h"
#include "display/frame.h"
#include "display/parser.h"
#include "io/memory_source.h"
#include "io/put_aside.h"
#include "io/spool.h"
#include "io/stdio_file.h"
#include "wug/version.h"
#include "wugview/read_file.h"
#include "wugview/texts.h"
#include "wugview/views.h"

namespace wug {

namespace {

using exit_status::failure;
using exit_status::success;
using exit_status::usage;

struct Options {
    wugview::Mode mode = wugview::Mode::terminal;
    bool no_clear = false;
    int entries = 0;        // 0: display files; 1 or 2: datafiles of that layout
    std::uint64_t wug = 0;  // with entries: 0 every WUG, N the display of WUG N alone
    std::string text_dir;   // where Ctrl-A " finds its files; empty: beside the file shown
    std::vector<std::string> files;
    display::Samples samples;    // what the @-codes show
    display::Terminal terminal;  // the caller's
    // Standard input's and standard output's files, if regular.
    std::optional<wugview::FileIdentity> input;
    std::optional<wugview::FileIdentity> output;
    std::uint64_t in_place_limit = wugview::texts::in_place_limit;
};

// The parser's events go to the view, but for Ctrl-A " and the @-codes
// that show files, which the run itself shows as the file named.
class ToView final : public display::Handler {
  public:
    ToView(wugview::View& view, std::function<void(std::string_view)> include,
           std::function<void(const display::AtCode&)> at_file)
        : view_(view), include_(std::move(include)), at_file_(std::move(at_file)) {}
    void glyphs(std::string_view cp437, display::Position at) override { view_.glyphs(cp437, at); }
    void attributes(const display::Attributes& now) override { view_.attributes(now); }
    void action(display::Action what, unsigned count, const display::Screen& screen) override {
        view_.action(what, count, screen);
    }
    void include(std::string_view name) override { include_(name); }
    void at_code(const display::AtCode& code, std::uint64_t offset) override {
        view_.at_code(code, offset);
        if (code.kind == display::AtKind::file) at_file_(code);
    }

  private:
    wugview::View& view_;
    std::function<void(std::string_view)> include_;
    std::function<void(const display::AtCode&)> at_file_;
};

// How the BBS shows a file in place: from which colours, and what it
// leaves after it. Ctrl-A " from normal colours, going back to those around
// it, and @MENU@ and @CONDMENU@ in the colours of the moment, going back;
// @INCLUDE@ in them, keeping what the file leaves; @TYPE@ in them, back to
// normal after. Ctrl-A " and @TYPE@ end the file's last line.
enum class InPlace : std::uint8_t { ctrl_a, include, type, menu };

// One run over the files named, in order, each shown through the view.
class Run {
  public:
    Run(const Options& options, ByteSource& standard_input, ByteSink& standard_output,
        ByteSink& standard_error)
        : options_(options),
          stdin_(standard_input),
          stdout_(standard_output),
          stderr_(standard_error),
          view_(wugview::make_view(options.mode, options.no_clear)),
          to_view_(
              *view_, [this](std::string_view name) { include(name); },
              [this](const display::AtCode& code) { at_file(code); }),
          screen_(options.terminal),
          parser_(to_view_, screen_, true) {
        parser_.use_at_codes(options_.samples);
    }

    int run() {
        view_->begin_document();
        std::vector<std::string> files = options_.files;
        if (files.empty()) files.emplace_back("-");
        for (const std::string& name : files) {
            if (options_.entries == 0) {
                show_display_file(name);
            } else if (options_.wug != 0) {
                show_wug_display(name);
            } else {
                show_entries(name);
            }
            if (!drain()) break;
        }
        view_->end_document();
        if (drain() && stdout_.flush()) return status_;
        if (output_error_ == 0) output_error_ = errno == 0 ? EIO : errno;
        report("standard output", output_error_);
        return failure;
    }

  private:
    static bool is_stdin(const std::string& name) { return name == "-"; }

    // A datafile's name ends in .dat, in any case.
    static bool named_as_datafile(const std::string& name) {
        std::string extension = std::filesystem::path(name).extension().string();
        for (char& c : extension) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        return extension == ".dat";
    }

    // A display file that vornwug wrote starts with its banner, whose first
    // word no datafile begins with.
    static bool starts_with_banner(const CountToken& token) {
        const std::string_view banner = display::frame::banner;
        return token.found && token.offset == 0 && token.head == banner.substr(0, banner.find(' '));
    }

    // Names as the messages and headings show them.
    static std::string shown(const std::string& name) {
        return is_stdin(name) ? std::string(wugview::texts::standard_input_name) : shown_name(name);
    }

    void report(const std::string& name, int error) {
        (void)drain();
        report_failure(stderr_, "wugview", name, std::strerror(error));
    }

    void fail(const std::string& name, int error) { fail_because(name, std::strerror(error)); }

    void fail_because(const std::string& name, std::string_view why) {
        (void)drain();
        report_failure(stderr_, "wugview", shown(name), why);
        status_ = failure;
    }

    // A line on standard error, after what standard output has been given
    // so far, so that a terminal shows the two in order.
    void note(std::string_view text) {
        if (!drain()) return;
        errno = 0;
        if (!stdout_.flush()) {
            output_failed_ = true;
            output_error_ = errno == 0 ? EIO : errno;
            return;
        }
        write_text(stderr_, "wugview: " + std::string(text) + "\n");
    }

    void note_about(const std::string& name, std::string_view text) {
        note(shown(name) + ": " + std::string(text));
    }

    // A note of a file shown in place, once a file shown for each, and for
    // a few such files only: a display file may name thousands.
    void note_once(const std::string& name, std::string_view text) {
        std::string note = shown(name) + ": " + std::string(text);
        if (noted_.size() >= kept_files || std::find(noted_.begin(), noted_.end(), note) != noted_.end())
            return;
        noted_.push_back(note);
        this->note(note);
    }

    // Someone at a terminal would otherwise see nothing happen.
    void note_waiting(const std::string& name) {
        if (is_stdin(name) && stdin_.is_terminal()) note(reading_terminal);
    }

    bool drain() {
        if (output_failed_) return false;
        std::string& out = view_->output();
        if (out.empty()) return true;
        errno = 0;
        if (!stdout_.write(std::span<const char>(out.data(), out.size()))) {
            output_failed_ = true;
            output_error_ = errno == 0 ? EIO : errno;
            return false;
        }
        out.clear();
        return true;
    }

    bool drain_if_large() { return view_->output().size() < drain_size || drain(); }

    // Whether a file read would be the file standard output writes, which
    // grows as it is read.
    [[nodiscard]] bool is_output(const std::optional<wugview::FileIdentity>& file) const {
        return file && options_.output && *file == *options_.output;
    }

    // Opens a file, or standard input for "-"; reports what went wrong.
    bool open(const std::string& name, wugview::ReadFile& file) {
        const bool refused = is_stdin(name) ? is_output(options_.input) : false;
        if (!is_stdin(name)) {
            file = wugview::ReadFile::open(name, false);
            if (!file.is_open()) {
                fail(name, file.error());
                return false;
            }
        }
        if (refused || is_output(file.identity())) {
            (void)drain();
            report_failure(stderr_, "wugview", shown(name), wugview::texts::is_output);
            status_ = failure;
            return false;
        }
        return true;
    }

    // The display file vornwug writes when it draws WUG N of the datafile,
    // made in memory from the datafile and the header and footer beside it
    // as vornwug makes it, and shown as that file would be.
    void show_wug_display(const std::string& name) {
        const std::optional<std::string> number =
            is_stdin(name) ? std::nullopt : display::frame::number_of(name);
        if (!number) {
            fail_because(name, wugview::texts::wug_needs_a_number);
            return;
        }
        const std::filesystem::path folder = std::filesystem::path(name).parent_path();
        const display::frame::Names names = display::frame::names_for(*number);
        const auto layout = static_cast<Layout>(options_.entries);
        std::string made;
        MemorySink sink(made);
        TextWriter out(sink);
        {
            wugview::ReadFile datafile;
            if (!open(name, datafile)) return;
            TextReader data(datafile);
            const std::int16_t count = data.read_count_token().value;
            if (data.failed()) {
                fail(name, data.error());
                return;
            }
            // vornwug draws from 1 to the count, or to minus a negative one.
            const std::int64_t wide = count;
            const auto drawn = static_cast<std::uint64_t>(wide < 0 ? -wide : wide);
            if (options_.wug > drawn) {
                fail_because(name, wugview::texts::never_drawn(options_.wug, count));
                return;
            }
            out.write(display::frame::banner);
            if (!copy_beside((folder / names.header).string(), out)) return;
            out.write(display::frame::entry_colour);
            scan_entry(data, layout, static_cast<std::int32_t>(options_.wug), out);
            if (data.failed()) {
                fail(name, data.error());
                return;
            }
        }
        out.write(display::frame::colour_reset);
        if (!copy_beside((folder / names.footer).string(), out)) return;
        out.write(display::frame::credit);
        (void)out.flush();
        begin_file();
        folder_ = folder;
        MemorySource source(made);
        TextReader reader(source);
        view_->begin_file();
        begin_text();
        (void)feed_text(reader, parser_);
        end_text();
        view_->end_file();
    }

    // A header or footer's text into the display made, as vornwug copies it.
    bool copy_beside(const std::string& name, TextWriter& out) {
        wugview::ReadFile file;
        if (!open(name, file)) return false;
        TextReader reader(file);
        copy_text(reader, out);
        if (!reader.failed()) return true;
        fail(name, reader.error());
        return false;
    }

    void show_display_file(const std::string& name) {
        wugview::ReadFile file;
        if (!open(name, file)) return;
        begin_file();
        folder_ = is_stdin(name) ? std::filesystem::path(".") : std::filesystem::path(name).parent_path();
        note_waiting(name);
        TextReader reader(is_stdin(name) ? stdin_ : static_cast<ByteSource&>(file));
        view_->begin_file();
        begin_text();
        const int error = feed_text(reader, parser_);
        end_text();
        view_->end_file();
        if (error != 0) {
            fail(name, error);
        } else if (named_as_datafile(name)) {
            note_about(name, wugview::texts::looks_like_datafile);
        }
    }

    // Ctrl-A ": the file named, from the text folder or beside the file
    // shown, in place, from normal attributes and back to those of the text
    // around it; a file that is not there is marked. The name ends at a /
    // or \\, so it can name no file outside that folder.
    void include(std::string_view name) {
        key_.assign(1, 'A');
        key_ += name;
        if (show_kept(InPlace::ctrl_a)) return;
        const std::filesystem::path folder =
            options_.text_dir.empty() ? folder_ : std::filesystem::path(options_.text_dir);
        const std::filesystem::path path = folder / std::filesystem::path(std::string(name));
        // No name names the folder, which shows nothing.
        if (!show_in_place(path, true, InPlace::ctrl_a)) say_not_found(path);
    }

    // @INCLUDE@, @TYPE@, @MENU@ and @CONDMENU@: the file named, found as
    // Ctrl-A " finds its files (%z, the text folder, is the --text-dir, or
    // nothing beside the file shown), a menu under menu/ there by the
    // extensions the BBS tries. A file that is not there is marked as for
    // Ctrl-A ", but for a @CONDMENU@, which the BBS skips.
    void at_file(const display::AtCode& code) {
        const InPlace how = code.file == display::FileCode::include ? InPlace::include
                            : code.file == display::FileCode::type  ? InPlace::type
                                                                    : InPlace::menu;
        key_.assign(1, static_cast<char>('0' + static_cast<int>(code.file)));
        key_ += code.argument;
        if (show_kept(how)) return;
        std::string name(code.argument);
        const std::string text_folder = options_.text_dir.empty() ? std::string() : options_.text_dir + "/";
        for (std::size_t at = name.find("%z"); at != std::string::npos; at = name.find("%z", at)) {
            name.replace(at, 2, text_folder);
            at += text_folder.size();
        }
        const std::filesystem::path folder =
            options_.text_dir.empty() ? folder_ : std::filesystem::path(options_.text_dir);
        // A name without %z is the BBS's control folder's, beside its text
        // folder.
        const std::filesystem::path control =
            options_.text_dir.empty() ? folder_
                                      : std::filesystem::path(options_.text_dir).parent_path() / "ctrl";
        std::vector<std::filesystem::path> tries;
        if (code.file == display::FileCode::menu || code.file == display::FileCode::cond_menu) {
            const std::filesystem::path menus = options_.text_dir.empty() ? folder_ : folder / "menu";
            for (const char* extension : {".ans", ".msg", ".asc"})
                tries.push_back(by_name(menus / (name + extension)));
        } else {
            const std::filesystem::path path(name);
            const bool placed =
                path.is_absolute() || (!text_folder.empty() && code.argument.starts_with("%z"));
            tries.push_back(by_name(placed ? path : control / path));
            // A text folder's subfolder named beside the file shown: the
            // file may sit right there.
            if (options_.text_dir.empty() && path.has_parent_path())
                tries.push_back(folder_ / path.filename());
        }
        for (const std::filesystem::path& path : tries) {
            if (show_in_place(path, !name.empty(), how)) return;
        }
        if (code.file == display::FileCode::menu) {
            say_menu_missing(tries.back());
        } else if (code.file != display::FileCode::cond_menu) {
            say_not_found(tries.front());
        }
    }

    // The BBS takes a name's .. away by name, with the folder before it,
    // whether or not that folder is there (or a link elsewhere).
    static std::filesystem::path by_name(const std::filesystem::path& path) {
        for (const std::filesystem::path& part : path) {
            if (part == "..") return path.lexically_normal();
        }
        return path;
    }

    // A menu that is not there is an error to the BBS, which it tells in
    // bright red with the last path it tried and waits for a key.
    void say_menu_missing(const std::filesystem::path& path) {
        say(std::string(wugview::texts::menu_missing_before) + visible(path.string()) +
                std::string(wugview::texts::menu_missing_after),
            parser_.attributes());
        display::Parser(*view_, screen_, false).pause();
        // The colours of before, then a new line.
        view_->attributes(parser_.shown_attributes());
        say("\n", parser_.attributes());
    }

    // A path as the BBS shows it, its control bytes as ?.
    static std::string visible(const std::string& path) {
        std::string shown;
        for (const char c : path) {
            const auto byte = static_cast<unsigned char>(c);
            shown += byte < 0x20 || byte == 0x7F ? '?' : c;
        }
        return shown;
    }

    // What the BBS tells its sysop of a file that is not there, in the
    // colours of the moment: the path it tried, a control byte of which is
    // shown as ?.
    void say_not_found(const std::filesystem::path& path) {
        say(std::string(wugview::texts::file_not_found) + visible(path.string()) + "\n",
            parser_.attributes());
    }

    // Text of the BBS's own onto the screen, as it goes on after it.
    void say(std::string_view text, const display::Attributes& now) {
        display::Parser inner(*view_, screen_, false);
        inner.continue_with(now);
        inner.feed(text);
        inner.finish();
    }

    // Shows the file at `path` in place, `how` the BBS does; false when it
    // is not there. A file that is there but is no regular file (a folder, a
    // FIFO, a device), or that is standard output, is not read and shows
    // nothing; nor does a regular file of size 0, as the system's own files
    // of status are (which may never end, or wait). A file is read up to
    // the size it had when opened, and all that files shown in place add to
    // one file shown is held to a limit: whatever they name, what they show
    // comes to an end.
    bool show_in_place(const std::filesystem::path& path, bool named, InPlace how) {
        if (!named) return false;
        wugview::ReadFile file = wugview::ReadFile::open(path.string(), true);
        // A folder is there, though a system may open none.
        if (!file.is_open() && file.error() != EISDIR) return false;
        if (!file.is_open() || !file.regular()) {
            note_once(path.string(), wugview::texts::not_regular);
            return true;
        }
        if (is_output(file.identity())) {
            note_once(path.string(), wugview::texts::in_place_is_output);
            return true;
        }
        // Not even the line end a file shown ends with.
        if (limit_reached_ || file.size() == 0) return true;
        const std::uint64_t room = options_.in_place_limit - added_;
        const bool cut = file.size() > room;
        const std::uint64_t size = std::min(file.size(), room);
        file.limit(size);
        added_ += size;
        // A small file is kept as the parser was fed it, for the next time
        // it is named: a display file may name one thousands of times.
        const bool keep = !cut && size <= kept_size;
        std::string fed;
        in_place(how, [&](display::Parser& inner) {
            TextReader reader(file);
            (void)feed_text(reader, inner, keep ? &fed : nullptr);
        });
        if (keep) {
            if (kept_.size() < kept_files) kept_.emplace_back();
            Kept& slot = kept_[next_kept_];
            next_kept_ = (next_kept_ + 1) % kept_files;
            slot = {key_, std::move(fed), size};
        }
        if (cut) {
            limit_reached_ = true;
            const std::string limit = amount(options_.in_place_limit);
            say(std::string(wugview::texts::in_place_limit_reached_before) + limit +
                    std::string(wugview::texts::in_place_limit_reached_after),
                parser_.attributes());
            note_about(path.string(), std::string(wugview::texts::in_place_limit_note) + limit +
                                          std::string(wugview::texts::in_place_limit_note_after));
        }
        return true;
    }

    // A number of bytes as a person reads it best.
    static std::string amount(std::uint64_t bytes) {
        constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20U;
        if (bytes != 0 && bytes % mebibyte == 0) return std::to_string(bytes / mebibyte) + " MiB";
        return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }

    // The file key_ names shown again as it was fed the last time, if it is
    // kept; false otherwise.
    bool show_kept(InPlace how) {
        if (limit_reached_) return false;
        for (const Kept& kept : kept_) {
            if (kept.key != key_) continue;
            if (kept.size > options_.in_place_limit - added_) return false;
            added_ += kept.size;
            in_place(how, [&](display::Parser& inner) { feed_piece(inner, kept.fed); });
            return true;
        }
        return false;
    }

    // A file in place, `how` the BBS shows it, its text fed by `feed`.
    template <typename Feed>
    void in_place(InPlace how, const Feed& feed) {
        // A file typed starts on a line of its own, but on the top row.
        if (how == InPlace::type && screen_.cursor().row != 0) say("\n", {});
        const display::Attributes around = parser_.attributes();
        display::Parser inner(*view_, screen_, false);
        inner.use_at_codes(options_.samples);
        if (how != InPlace::ctrl_a) {
            inner.continue_with(around);
        } else if (parser_.shown_attributes() != display::Attributes{}) {
            view_->attributes(display::Attributes{});
        }
        feed(inner);
        inner.finish();
        // A file the BBS types or shows by Ctrl-A ends its last line, even
        // after a code that ended its text.
        if ((how == InPlace::ctrl_a || how == InPlace::type) && screen_.column() != 0) say("\n", {});
        switch (how) {
            case InPlace::include:
                parser_.continue_with(inner.attributes());
                break;
            case InPlace::type:
                parser_.continue_with(display::Attributes{});
                if (inner.shown_attributes() != display::Attributes{})
                    view_->attributes(display::Attributes{});
                break;
            case InPlace::ctrl_a:
            case InPlace::menu:
                if (inner.shown_attributes() != parser_.shown_attributes())
                    view_->attributes(parser_.shown_attributes());
                break;
        }
    }

    // Text to the parser, the view's output written out when it has grown.
    // False when standard output has failed.
    bool feed_piece(display::Parser& parser, std::string_view text) {
        while (!text.empty()) {
            const std::string_view piece = text.substr(0, drain_size);
            parser.feed(piece);
            text.remove_prefix(piece.size());
            if (!drain_if_large()) return false;
        }
        return true;
    }

    // A file's text to the parser as the BBS reads it: up to its first
    // Ctrl-Z, unless that is the byte of a Ctrl-A code, and then on to the
    // next; the reading stops where the parser has ended the text (there, or
    // at a zero byte), as nothing after it is shown. Returns the errno value
    // of a failed read, 0 for none. What the parser was fed is added to
    // `fed`, if given.
    int feed_text(TextReader& reader, display::Parser& parser, std::string* fed = nullptr) {
        const auto feed = [&](std::string_view text) {
            parser.feed(text);
            if (fed != nullptr) fed->append(text);
            return drain_if_large();
        };
        Chunk chunk;
        while (!parser.ended() && reader.read_chunk(chunk)) {
            if (!feed(as_sent(chunk.bytes(), chunk.line_end() == LineEnd::crlf))) return 0;
        }
        if (reader.failed()) return reader.error();
        if (!reader.ctrl_z() || !parser.awaiting_code()) return 0;
        (void)feed("\x1a");
        std::array<char, 4096> block{};
        while (!parser.ended()) {
            const ReadResult got = reader.read_past_end(block);
            if (got.failed()) return got.error;
            if (got.size == 0) break;
            if (!feed(std::string_view(block.data(), got.size))) break;
        }
        return 0;
    }

    // A chunk's text as the BBS sends it from the file: its LF a CR LF
    // where the file has one, which a Ctrl-A before it takes for its code.
    std::string_view as_sent(std::string_view text, bool crlf) {
        if (!crlf || text.empty() || text.back() != '\n') return text;
        sent_.assign(text.substr(0, text.size() - 1));
        sent_ += "\r\n";
        return sent_;
    }

    // What is kept of the files shown in place holds for one file shown.
    void begin_file() {
        added_ = 0;
        limit_reached_ = false;
        kept_.clear();
        next_kept_ = 0;
        noted_.clear();
    }

    void begin_text() {
        parser_.reset();
        screen_ = display::Screen(options_.terminal);
        view_->begin_text();
    }
    void end_text() {
        parser_.finish();
        view_->end_text();
    }

    // Every WUG of a datafile, each under its heading, as vornwug puts it
    // into a display file. The number of WUGs comes first, so the file is
    // read twice; standard input is put aside for that.
    void show_entries(const std::string& name) {
        const auto layout = static_cast<Layout>(options_.entries);
        std::optional<PutAside> aside;
        if (is_stdin(name)) {
            note_waiting(name);
            if (!put_aside_standard_input(aside.emplace())) return;
        }
        std::uint64_t total = 0;
        CountToken token;
        begin_file();
        {
            wugview::ReadFile file;
            ByteSource* from = from_start(name, aside, file);
            if (from == nullptr) return;
            TextReader reader(*from);
            token = reader.read_count_token();
            total = count_entries(reader, layout);
            if (reader.failed()) {
                fail_reading(name, aside, reader.error());
                return;
            }
        }
        wugview::ReadFile file;
        ByteSource* from = from_start(name, aside, file);
        if (from == nullptr) return;
        TextReader reader(*from);
        (void)reader.read_count_token();
        view_->begin_file();
        const std::string heading = shown(name);
        if (total == 0) view_->plain_line(heading + std::string(wugview::texts::no_wugs));
        EntryWalk walk(reader, layout);
        std::uint64_t current = 0;  // the WUG being shown, 0 for none
        const auto start = [&](std::uint64_t wug) {
            if (current != 0) end_wug();
            current = wug;
            view_->plain_line(heading + std::string(wugview::texts::heading_wug) + std::to_string(wug) +
                              std::string(wugview::texts::heading_of) + std::to_string(total));
            begin_text();
            parser_.feed(display::frame::entry_colour);
        };
        while (walk.next()) {
            const bool opens = layout == Layout::multi_line ? walk.separator() : walk.entry() != 0;
            const std::uint64_t wug = layout == Layout::multi_line ? walk.opened() : walk.entry();
            if (opens) {
                if (wug <= total) {
                    start(wug);
                } else if (current != 0) {
                    end_wug();
                    current = 0;
                }
            }
            // vornwug writes each line end as CR LF.
            if (current != 0 && walk.entry() == current) parser_.feed(as_sent(walk.chunk().text(), true));
            if (!drain_if_large()) break;
        }
        if (current != 0) end_wug();
        view_->end_file();
        if (reader.failed()) {
            fail_reading(name, aside, reader.error());
        } else if (starts_with_banner(token) ||
                   (!named_as_datafile(name) && (!token.is_number() || total == 0))) {
            note_about(name, wugview::texts::looks_like_display_file);
        }
    }

    void end_wug() {
        parser_.feed(display::frame::colour_reset);
        end_text();
    }

    // The WUGs a datafile actually holds, counted as wugcheck counts them.
    static std::uint64_t count_entries(TextReader& reader, Layout layout) {
        EntryWalk walk(reader, layout);
        EntryTally tally(layout);
        while (walk.next()) tally.add(walk);
        return tally.entries();
    }

    // Standard input to its end, put aside; false when that failed
    // (reported). Held in memory where no spool could be made, it may run
    // out of memory, which is then said as standard input's failure.
    bool put_aside_standard_input(PutAside& aside) {
        int read_error = 0;
        try {
            if (copy_bytes(stdin_, aside, read_error)) return true;
        } catch (const std::bad_alloc&) {
            if (!aside.in_memory()) throw;
            read_error = ENOMEM;
        }
        if (read_error != 0) {
            fail("-", read_error);
        } else {
            fail_to_put_aside(aside);
        }
        return false;
    }

    // The datafile read from its start: a file opened again into `file`,
    // standard input as it was put aside. Nothing when that failed
    // (reported).
    ByteSource* from_start(const std::string& name, std::optional<PutAside>& aside, wugview::ReadFile& file) {
        if (!open(name, file)) return nullptr;
        if (!aside) return &file;
        if (aside->rewind()) return &*aside;
        fail_to_put_aside(*aside);
        return nullptr;
    }

    // A failed reading of the datafile: standard input's spool failing is
    // said as that, since standard input itself was read well.
    void fail_reading(const std::string& name, const std::optional<PutAside>& aside, int error) {
        if (aside && aside->error() != 0) {
            fail_to_put_aside(*aside);
        } else {
            fail(name, error);
        }
    }

    // The message names the spool's folder and why.
    void fail_to_put_aside(const PutAside& aside) {
        (void)drain();
        report_failure(stderr_, "wugview", wugview::texts::standard_input_name, shown_name(aside.failure()));
        status_ = failure;
    }

    static constexpr std::size_t drain_size = std::size_t{64} * 1024;
    // Files shown in place that are kept as they were fed, how many and how
    // large each at most.
    static constexpr std::size_t kept_files = 16;
    static constexpr std::uint64_t kept_size = std::uint64_t{64} * 1024;
    struct Kept {
        std::string key;  // how it was named (the code) and the name
        std::string fed;
        std::uint64_t size = 0;  // of the file
    };

    const Options& options_;
    ByteSource& stdin_;
    ByteSink& stdout_;
    ByteSink& stderr_;
    std::unique_ptr<wugview::View> view_;
    ToView to_view_;
    display::Screen screen_;  // the caller's, which files shown in place share
    display::Parser parser_;
    std::filesystem::path folder_{"."};  // of the display file shown
    std::string sent_;                   // a chunk as as_sent() gives it
    std::string key_;                    // of the file named in place now
    std::vector<Kept> kept_;
    std::vector<std::string> noted_;  // of files shown in place, for this file shown
    std::size_t next_kept_ = 0;       // the slot the next file kept takes
    std::uint64_t added_ = 0;         // by files shown in place into this file
    bool limit_reached_ = false;
    int status_ = success;
    bool output_failed_ = false;
    int output_error_ = 0;
};

// A file of NAME=VALUE lines, in UTF-8, each as --sample takes it; blank
// lines and lines that start with # are passed over.
bool read_samples(const std::string& name, display::Samples& samples, ByteSink& standard_output,
                  ByteSink& standard_error) {
    errno = 0;
    StdioFile file = StdioFile::open_read(name);
    const auto failed = [&](int error, std::string_view why) {
        (void)standard_output.flush();
        report_failure(standard_error, "wugview", shown_name(name),
                       why.empty() ? std::string(std::strerror(error)) : std::string(why));
        return false;
    };
    if (!file.is_open()) return failed(errno == 0 ? ENOENT : errno, {});
    TextReader reader(file);
    Chunk chunk;
    std::string line;
    std::uint64_t number = 0;
    const auto take = [&]() -> bool {
        ++number;
        if (line.empty() || line.front() == '#') return true;
        if (display::add_sample(samples, display::cp437_from_utf8(line))) return true;
        return failed(0, "line " + std::to_string(number) + " is not NAME=VALUE: " + shown_name(line));
    };
    while (reader.read_chunk(chunk)) {
        std::string_view text = chunk.text();
        const bool ends = !text.empty() && text.back() == '\n';
        if (ends) text.remove_suffix(1);
        line += text;
        if (!ends) continue;
        if (!take()) return false;
        line.clear();
    }
    if (reader.failed()) return failed(reader.error(), {});
    return line.empty() || take();
}

int run(std::span<const std::string_view> args, const wugview::Context& context, ByteSource& standard_input,
        ByteSink& standard_output, ByteSink& standard_error) {
    const wugview::Clock& clock = context.clock;
    Options options;
    options.input = context.input;
    options.output = context.output;
    options.in_place_limit = context.in_place_limit;
    CLI::App app{std::string(wugview::texts::description), "wugview"};
    bool plain = false;
    bool html = false;
    bool ans = false;
    CLI::Option* plain_flag = app.add_flag("-p,--plain", plain, std::string(wugview::texts::plain_help));
    CLI::Option* html_flag = app.add_flag("-H,--html", html, std::string(wugview::texts::html_help));
    CLI::Option* ans_flag = app.add_flag("--ans", ans, std::string(wugview::texts::ans_help));
    plain_flag->excludes(html_flag);
    ans_flag->excludes(plain_flag);
    ans_flag->excludes(html_flag);
    app.add_flag("-n,--no-clear", options.no_clear, std::string(wugview::texts::no_clear_help));
    app.add_flag("--ice", options.terminal.ice, std::string(wugview::texts::ice_help));
    app.add_option("--text-dir", options.text_dir, std::string(wugview::texts::text_dir_help))
        ->type_name("DIR");
    std::vector<std::string> samples;
    app.add_option("--sample", samples, std::string(wugview::texts::sample_help))
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](const std::string& sample) {
                const auto equals = sample.find('=');
                return equals != std::string::npos && equals != 0
                           ? std::string()
                           : "a sample is NAME=VALUE, as in BBS=My Board, not " + shown_name(sample);
            },
            ""));
    std::vector<std::string> sample_files;
    app.add_option("--samples", sample_files, std::string(wugview::texts::samples_help))
        ->type_name("FILE")
        ->allow_extra_args(false);
    std::string entries;
    CLI::Option* entries_option =
        app.add_option("-e,--entries", entries, std::string(wugview::texts::entries_help))
            ->type_name("TYPE")
            ->check(CLI::Validator(
                [](const std::string& type) {
                    return type == "1" || type == "2"
                               ? std::string()
                               : "TYPE is 1 (single-line) or 2 (multi-line), not " + type;
                },
                ""));
    app.add_option("--wug", options.wug, std::string(wugview::texts::wug_help))
        ->type_name("N")
        ->check(CLI::Validator(
            [](const std::string& n) {
                return n.find_first_not_of("0123456789") == std::string::npos && !n.empty() &&
                               n.size() <= 5 && std::stoul(n) >= 1 && std::stoul(n) <= 32768
                           ? std::string()
                           : "N is a WUG's number, from 1 to 32768, not " + shown_name(n);
            },
            ""))
        ->needs(entries_option);
    app.add_option("FILE", options.files, std::string(wugview::texts::files_help));
    app.set_version_flag("--version", std::string("wugview ") + WUG_VERSION);
    use_plain_help(app, std::string(wugview::texts::examples));

    const CommandLine line = parse_command_line(app, args, "wugview");
    if (line.status) {
        write_text(standard_output, line.out);
        write_text(standard_error, line.err);
        return *line.status;
    }
    if (!entries.empty()) options.entries = entries == "1" ? 1 : 2;
    options.samples.clock = clock.now;
    options.samples.ice = options.terminal.ice;
    options.samples.utc_offset = clock.utc_offset;
    for (const std::string& file : sample_files) {
        if (!read_samples(file, options.samples, standard_output, standard_error)) return failure;
    }
    for (const std::string& sample : samples)
        (void)display::add_sample(options.samples, display::cp437_from_utf8(sample));
    if (plain) options.mode = wugview::Mode::plain;
    if (html) options.mode = wugview::Mode::html;
    if (ans) options.mode = wugview::Mode::ans;
    Run run(options, standard_input, standard_output, standard_error);
    return run.run();
}

}  // namespace

int run_wugview(std::span<const std::string_view> args, const wugview::Context& context,
                ByteSource& standard_input, ByteSink& standard_output, ByteSink& standard_error) {
    return run_reporting_memory(standard_error, "wugview", [&] {
        return run(args, context, standard_input, standard_output, standard_error);
    });
}

int run_wugview(std::span<const std::string_view> args, const wugview::Clock& clock,
                ByteSource& standard_input, ByteSink& standard_output, ByteSink& standard_error) {
    wugview::Context context;
    context.clock = clock;
    return run_wugview(args, context, standard_input, standard_output, standard_error);
}

int run_wugview(std::span<const std::string_view> args, ByteSource& standard_input, ByteSink& standard_output,
                ByteSink& standard_error) {
    return run_wugview(args, wugview::Clock{}, standard_input, standard_output, standard_error);
}

}  // namespace wug
