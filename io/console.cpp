/*
 * Builds one-line failure messages and hands them to a byte sink. A file failure first gains the
 * folder its relative name was looked up in, then takes the same path as any other failure.
 */
#include "io/console.h"

#include <exception>
#include <filesystem>
#include <span>
#include <system_error>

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
        // bad_alloc is a std::exception too; caught first and rethrown, it reaches
        // run_steps_with_console(), which has its own message for it.
        throw;
    } catch (const std::exception&) {
        // A name or folder the system's own encoding cannot hold.
        return std::string(in_unknown);
    }
}

}  // namespace

std::string shown_name(std::string_view name) {
    std::string shown(name);
    for (char& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return shown;
}

void write_text(ByteSink& sink, std::string_view text) {
    (void)sink.write(std::span<const char>(text.data(), text.size()));
    (void)sink.flush();
}

void report_failure(ByteSink& err, std::string_view program, std::string_view what, std::string_view why) {
    // The line is put together in full before the sink sees it, so it goes out in a single write.
    std::string message(program);
    message += ": ";
    message += shown_name(what);
    message += ": ";
    message += why;
    message += '\n';
    write_text(err, message);
}

void report_file_failure(ByteSink& err, std::string_view program, std::string_view doing,
                         std::string_view name, std::string_view why) {
    // No space is added here: `doing` must end with its own, while folder_of() starts with one or
    // is empty, as for "/bbs/wugs.dat".
    report_failure(err, program, std::string(doing) + std::string(name) + folder_of(name), why);
}

}  // namespace wug
