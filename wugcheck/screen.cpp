#include "wugcheck/screen.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "datafile/text_reader.h"
#include "display/line_width.h"
#include "display/parser.h"
#include "io/stdio_file.h"
#include "wugcheck/texts.h"

namespace wug::wugcheck {

// One parse of the shown text for the width of its lines, the rows of the
// whole and the codes it holds.
struct ShownText::Parse final : public display::Handler {
    explicit Parse(ShownText& text) : owner(text), follow(display::ScreenState{}) {
        parser.use_at_codes(display::no_samples());
    }

    void glyphs(std::string_view cp437, display::Position at) override {
        width.glyphs(cp437, at);
        follow.glyphs(cp437, at);
    }
    void attributes(const display::Attributes& /*now*/) override {}
    void action(display::Action what, unsigned count, const display::Screen& screen) override {
        width.action(what, count, screen);
        follow.action(what, count, screen);
    }
    void ctrl_a(unsigned char code, std::uint64_t offset) override { owner.code(code, offset); }
    void at_code(const display::AtCode& code, std::uint64_t offset) override { owner.at_code(code, offset); }
    void terminal_code(std::string_view start, bool kept, std::uint64_t offset) override {
        owner.terminal_code(start, kept, offset);
    }

    ShownText& owner;
    display::LineWidth width;
    display::ScreenFollow follow;
    display::Parser parser{*this};
    std::string line;  // as written
};

ShownText::ShownText(Report& report, Place place)
    : report_(report), place_(place), parse_(std::make_unique<Parse>(*this)) {}

ShownText::~ShownText() = default;

void ShownText::restart(const display::ScreenState& from) {
    parse_->parser.reset();
    parse_->parser.set_screen(from.screen);
    parse_->follow = display::ScreenFollow(from);
    toggled_off_.clear();
    sysop_only_.clear();
    ended_ = false;
    skip_code_ = false;
    code_byte_next_ = false;
    fed_ = 0;
}

void ShownText::begin_line(std::uint64_t line, std::uint64_t column) {
    line_ = line;
    parse_->width.begin(parse_->parser.screen());
    line_open_ = true;
    line_offset_ = fed_;
    line_column_ = column;
    at_stand_in_ = false;
    c1_count_ = 0;
}

void ShownText::feed(std::string_view shown) {
    const std::uint64_t from = fed_;
    display::feed_as_written(shown, parse_->line, [this](std::string_view piece) {
        parse_->parser.feed(piece);
        fed_ += piece.size();
    });
    c1_bytes(shown, from);
}

namespace {

// The C1 controls that begin a sequence or a string, after which a terminal
// that reads 8-bit controls takes what follows for its own: DCS, SOS, CSI,
// OSC, PM and APC. The others of 0x80-0x9F are letters in CP437 (é is
// 0x82) that such a terminal at most moves the cursor for.
constexpr bool opens_c1_sequence(unsigned char byte) noexcept {
    return byte == 0x90 || byte == 0x98 || byte == 0x9B || byte == 0x9D || byte == 0x9E || byte == 0x9F;
}

}  // namespace

void ShownText::c1_bytes(std::string_view shown, std::uint64_t offset) {
    // Only an LF at the end gains a CR as written, so the bytes before it
    // lie where they are counted; nothing after a Ctrl-A Z is shown.
    std::size_t end = shown.size();
    if (ended_)
        end = ended_at_ <= offset
                  ? 0
                  : static_cast<std::size_t>(std::min<std::uint64_t>(end, ended_at_ - offset));
    std::size_t i = 0;
    if (code_byte_next_ && end > 0) {
        code_byte_next_ = false;
        i = 1;
    }
    while (i < end) {
        // Most text is ASCII without a Ctrl-A: eight bytes at a time passed
        // over while none of them is one or has its high bit set.
        constexpr std::uint64_t ones = 0x0101010101010101U;
        constexpr std::uint64_t highs = 0x8080808080808080U;
        while (i + 8 <= end) {
            std::uint64_t word = 0;
            std::memcpy(&word, shown.data() + i, sizeof word);
            const std::uint64_t code = word ^ ones;  // a zero byte where a Ctrl-A is
            if (((code - ones) & ~code & highs) != 0 || (word & highs) != 0) break;
            i += 8;
        }
        if (i >= end) break;
        // Each other byte in turn: neither a Ctrl-A nor in 0x90-0x9F is
        // passed over at once.
        const auto byte = static_cast<unsigned char>(shown[i]);
        if (byte != 0x01 && (byte & 0xF0U) != 0x90U) {
            ++i;
            continue;
        }
        if (byte == 0x01) {
            if (i + 1 == end) {
                code_byte_next_ = true;
                return;
            }
            i += 2;
            continue;
        }
        if (opens_c1_sequence(byte) && c1_count_++ == 0) c1_first_ = {byte, line_, column_of(offset + i)};
        ++i;
    }
}

void ShownText::clears(std::uint64_t at, std::string_view what) {
    if (place_ == Place::header) return;
    report_.add(line_, Severity::warning,
                place_ == Place::wug ? texts::clears_wug(at, what) : texts::clears_footer(at, what));
}

namespace {

// Whether a sequence the parser reads clears the screen: ESC [ 2 J.
bool clears_screen(std::string_view start) {
    if (start.size() < 3 || start[1] != '[' || start.back() != 'J') return false;
    unsigned value = 0;
    for (const char c : start.substr(2, start.size() - 3)) {
        if (c == ';') break;
        value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 10U);
    }
    return value == 2;
}

// A name the BBS opens as it is, wherever it leads: absolute (on either
// system the BBS runs on), or climbing with "..".
enum class Reach : std::uint8_t { inside, absolute, climbs };
Reach reach_of(std::string_view name) {
    if (name.starts_with('/') || name.starts_with('\\') ||
        (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])) != 0)) {
        return Reach::absolute;
    }
    while (!name.empty()) {
        const std::size_t end = name.find_first_of("/\\");
        if (name.substr(0, end) == "..") return Reach::climbs;
        if (end == std::string_view::npos) break;
        name.remove_prefix(end + 1);
    }
    return Reach::inside;
}

}  // namespace

void ShownText::terminal_code(std::string_view start, bool kept, std::uint64_t offset) {
    if (ended_) return;
    const std::uint64_t at = column_of(offset);
    if (start == "\f") {
        clears(at, texts::form_feed);
    } else if (!kept) {
        report_.add(line_, Severity::warning, texts::hidden_sequence(at, start));
    } else if (clears_screen(start)) {
        clears(at, quoted(start));
    }
}

std::uint64_t ShownText::column_of(std::uint64_t offset) const noexcept {
    return line_column_ + (offset >= line_offset_ ? offset - line_offset_ : 0) + 1;
}

void ShownText::at_code(const display::AtCode& found, std::uint64_t offset) {
    if (ended_) return;
    const std::uint64_t at = column_of(offset);
    if (found.kind == display::AtKind::value && !display::width_is_fixed(found)) at_stand_in_ = true;
    const std::string_view typed(found.name.data() - 1, found.length);
    if (found.kind == display::AtKind::file) {
        const Reach reach = reach_of(found.argument);
        const bool menu = found.file == display::FileCode::menu || found.file == display::FileCode::cond_menu;
        if (reach == Reach::inside) {
            report_.add(line_, Severity::warning, texts::at_shows_file(at, typed, menu));
        } else {
            report_.add(line_, place_ == Place::wug ? Severity::error : Severity::warning,
                        texts::at_shows_outside(at, typed, found.argument, reach == Reach::absolute));
        }
    } else if (found.kind == display::AtKind::control &&
               (found.control == display::Control::cls || found.control == display::Control::clear)) {
        clears(at, quoted(typed));
    } else if (found.kind == display::AtKind::runs) {
        report_.add(line_, Severity::warning,
                    texts::runs_something(at, std::string_view(found.name.data() - 1, found.length)));
    } else if (found.kind == display::AtKind::control && found.control == display::Control::eof) {
        ended_ = true;
        ended_at_ = offset;
        report_.add(line_, place_ == Place::footer ? Severity::warning : Severity::error,
                    texts::at_ends_display(at, place_));
    } else if (found.kind == display::AtKind::control && found.control == display::Control::ctrl_a) {
        // @!X@ turns the rainbow on as Ctrl-A X does.
        if (found.argument.find_first_of("Xx") != std::string_view::npos) {
            rainbow_ = {'@', line_, at};
            rainbow_code_ = std::string(found.name.data() - 1, found.length);
        }
    } else if (found.kind == display::AtKind::section && found.section == display::Section::sysonly) {
        // Each one turns the display for other callers off or on again.
        if (sysop_only_.empty()) {
            sysop_only_.push_back({'@', line_, at});
        } else {
            sysop_only_.clear();
        }
    }
}

void ShownText::code(unsigned char byte, std::uint64_t offset) {
    if (std::exchange(skip_code_, false)) return;
    // Nothing after a Ctrl-A Z is shown, its codes included.
    if (ended_) return;
    // Where the Ctrl-A itself stands: the byte before its code.
    const std::uint64_t at = column_of(offset == 0 ? 0 : offset - 1);
    if (byte == '\r' || byte == '\n') {
        report_.add(line_, Severity::warning, texts::code_at_line_end(at));
        return;
    }
    switch (display::code_kind(byte)) {
        case display::CodeKind::unknown: {
            const char shown = static_cast<char>(byte);
            report_.add(line_, Severity::warning, texts::unknown_code(at, std::string_view(&shown, 1)));
            break;
        }
        case display::CodeKind::screen:
            if (display::clears_screen(byte) && place_ != Place::header) {
                report_.add(line_, Severity::warning,
                            place_ == Place::wug ? texts::clears_wug(at) : texts::clears_footer(at));
            }
            break;
        case display::CodeKind::end:
            ended_ = true;
            ended_at_ = offset;
            report_.add(line_, place_ == Place::footer ? Severity::warning : Severity::error,
                        texts::ends_display(at, place_));
            break;
        case display::CodeKind::include:
            report_.add(line_, Severity::warning, texts::shows_file(at));
            break;
        case display::CodeKind::toggle: {
            // The same code again turns that display on again.
            const auto same = std::find_if(toggled_off_.begin(), toggled_off_.end(),
                                           [byte](const CodeAt& off) { return off.code == byte; });
            if (same == toggled_off_.end()) {
                toggled_off_.push_back({byte, line_, at});
            } else {
                toggled_off_.erase(same);
            }
            break;
        }
        case display::CodeKind::all_on:
            toggled_off_.clear();
            break;
        case display::CodeKind::rainbow:
            rainbow_ = {byte, line_, at};
            rainbow_code_.clear();
            break;
        case display::CodeKind::attribute:
        case display::CodeKind::cursor_right:
        case display::CodeKind::glyph:
        case display::CodeKind::stand_in:
        case display::CodeKind::no_effect:
            break;
    }
}

void ShownText::end_text() {
    // A code held back for more text is settled by the end of it, and a
    // sequence left open is no longer read by the preview.
    parse_->parser.settle();
    if (parse_->parser.in_sequence()) parse_->parser.finish();
    if (place_ == Place::footer) return;
    for (const CodeAt& on : sysop_only_) {
        report_.add(on.line, Severity::error, texts::sysop_only_left_on(on.at, place_ == Place::header));
    }
    sysop_only_.clear();
    for (const CodeAt& off : toggled_off_) {
        report_.add(off.line, Severity::warning,
                    texts::toggle_left_off(off.at, off.code, place_ == Place::header));
    }
    toggled_off_.clear();
    if (place_ == Place::wug && parse_->parser.rainbow()) {
        report_.add(rainbow_.line, Severity::warning,
                    rainbow_code_.empty() ? texts::rainbow_left_on(rainbow_.at, rainbow_.code)
                                          : texts::rainbow_left_on(rainbow_.at, rainbow_code_));
    }
}

std::uint64_t ShownText::end_line() {
    parse_->parser.settle();
    if (parse_->parser.awaiting_code() && !ended_) {
        report_.add(line_, Severity::warning, texts::code_at_line_end(column_of(fed_ == 0 ? 0 : fed_ - 1)));
        skip_code_ = true;
    }
    line_open_ = false;
    if (c1_count_ != 0)
        report_.add(c1_first_.line, Severity::warning,
                    texts::c1_byte(c1_first_.at, c1_first_.code, c1_count_));
    c1_count_ = 0;
    return parse_->width.widest();
}

display::ScreenState ShownText::rows() const { return parse_->follow.state(parse_->parser.screen()); }

std::unique_ptr<display::Surroundings> surroundings_for_datafile(const std::string& datafile) {
    return display::Surroundings::for_datafile(datafile, open_text_feed);
}

}  // namespace wug::wugcheck
