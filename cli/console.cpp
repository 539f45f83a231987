#include "cli/console.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <span>
#include <system_error>

#include "unicode/utf8.h"

namespace wug {

namespace {

// " in FOLDER" for a relative name, nothing for one from a root.
std::string folder_of(std::string_view name) {
    namespace fs = std::filesystem;
    constexpr std::string_view in_unknown = " in the current folder";
    try {
        if (fs::path(name).has_root_directory()) return {};
        std::error_code error;
        const fs::path folder = fs::current_path(error);
        if (error || folder.empty()) return std::string(in_unknown);
        return " in " + shown_name(folder.string());
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // A name or folder the system's own encoding cannot hold.
        return std::string(in_unknown);
    }
}

}  // namespace

// A terminal takes C0 controls and DEL as they are, C1 controls either as
// raw bytes 0x80-0x9F (where it reads 8-bit text) or as UTF-8 U+0080-U+009F:
// each is shown as one '?'. Other UTF-8 characters stay, whose continuation
// bytes are 0x80-0xBF too; so do other bytes, which no terminal obeys.
std::string shown_name(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    std::size_t at = 0;
    while (at < name.size()) {
        const auto c = static_cast<unsigned char>(name[at]);
        if (c < 0x80) {
            shown += c < 0x20 || c == 0x7F ? '?' : name[at];
            ++at;
            continue;
        }
        // None where no well-formed character starts here (a stray
        // continuation byte, a cut sequence, an overlong form, a surrogate,
        // past U+10FFFF).
        const std::optional<unicode::Decoded> character = unicode::decode(name.substr(at));
        if (!character) {
            shown += c <= 0x9F ? '?' : name[at];
            ++at;
            continue;
        }
        // U+0080-U+009F: a C1 control as UTF-8.
        shown += character->code_point <= 0x9F ? std::string_view("?") : name.substr(at, character->length);
        at += character->length;
    }
    return shown;
}

namespace {

// Enough for the exception and for what the handlers that report it need
// on their way (the unwinder, a console's buffer).
constexpr std::size_t reserve_size = std::size_t{64} * 1024;
void* reserve = nullptr;

void give_back_reserve() {
    std::free(reserve);
    reserve = nullptr;
    throw std::bad_alloc();
}

const char* program_before_main = "";

[[noreturn]] void end_before_main() {
    (void)std::fputs(program_before_main, stderr);
    (void)std::fputs(": memory ran out\n", stderr);
    std::_Exit(exit_status::failure);
}

}  // namespace

MemoryBeforeMain::MemoryBeforeMain(const char* program) noexcept {
    program_before_main = program;
    std::set_new_handler(end_before_main);
}

MemoryReserve::MemoryReserve() noexcept {
    if (reserve != nullptr) {
        held_ = true;
        return;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc): given back by free() in the new-handler
    reserve = std::malloc(reserve_size);
    if (reserve == nullptr) return;
    held_ = true;
    outermost_ = true;
    previous_ = std::set_new_handler(give_back_reserve);
}

MemoryReserve::~MemoryReserve() {
    if (!outermost_) return;
    std::set_new_handler(previous_);
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc)
    std::free(reserve);
    reserve = nullptr;
}

void report_memory_ran_out(ByteSink& err, std::string_view program) {
    constexpr std::string_view ran_out = ": memory ran out\n";
    std::array<char, 64> line{};
    const std::size_t size = std::min(program.size(), line.size() - ran_out.size());
    std::copy_n(program.begin(), size, line.begin());
    std::copy(ran_out.begin(), ran_out.end(), line.begin() + static_cast<std::ptrdiff_t>(size));
    (void)err.write(std::span<const char>(line.data(), size + ran_out.size()));
    (void)err.flush();
}

void write_text(ByteSink& sink, std::string_view text) {
    (void)sink.write(std::span<const char>(text.data(), text.size()));
    (void)sink.flush();
}

void report_failure(ByteSink& err, std::string_view program, std::string_view what, std::string_view why) {
    std::string message(program);
    message += ": ";
    message += shown_name(what);
    message += ": ";
    message += why;
    message += '\n';
    write_text(err, message);
}

void report_usage_error(ByteSink& err, std::string_view program, std::string_view why) {
    std::string message(program);
    message += ": ";
    message += why;
    message += '\n';
    write_text(err, message);
}

std::string wrong_argument_count(std::size_t given, std::size_t needed) {
    std::string why = given == 0 ? std::string("no") : std::to_string(given);
    why += given == 1 ? " argument given, " : " arguments given, ";
    why += std::to_string(needed);
    why += " needed";
    return why;
}

void report_file_failure(ByteSink& err, std::string_view program, std::string_view doing,
                         std::string_view name, std::string_view why) {
    report_failure(err, program, std::string(doing) + std::string(name) + folder_of(name), why);
}

}  // namespace wug
