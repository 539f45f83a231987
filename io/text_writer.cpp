/*
 * Turns LF into CR LF in a buffer that goes to the sink when a piece fills it or on flush(), which
 * must come last or the tail is lost.
 */
#include "io/text_writer.h"

namespace wug {

TextWriter::TextWriter(ByteSink& sink) : sink_(sink) { buffer_.reserve(buffer_limit + 2); }

void TextWriter::write(std::string_view text) {
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view run = text.substr(0, newline);
        buffer_.append(run);
        if (newline != std::string_view::npos) {
            buffer_.append("\r\n");
            text.remove_prefix(newline + 1);
        } else {
            text = {};
        }
        if (buffer_.size() >= buffer_limit) drain();
    }
}

void TextWriter::drain() {
    // After a failure the text is dropped, so the buffer cannot keep growing.
    if (!buffer_.empty() && !failed_) failed_ = !sink_.write(buffer_);
    buffer_.clear();
}

bool TextWriter::flush() {
    drain();
    if (!failed_) failed_ = !sink_.flush();
    return !failed_;
}

}  // namespace wug
