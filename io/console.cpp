#include "io/console.h"

#include <span>

namespace wug {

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
    std::string message(program);
    message += ": ";
    message += shown_name(what);
    message += ": ";
    message += why;
    message += '\n';
    write_text(err, message);
}

}  // namespace wug
