#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "io/stdio_file.h"
#include "io/text_writer.h"

namespace wug {

// A file that others may read at any moment, such as a display file a BBS
// shows: it is written under a temporary name beside the target and renamed
// over it only by commit(), so readers see the old file or the new one and a
// failed run changes nothing. Devices and FIFOs cannot be replaced that way
// and are written in place.
class ReplacedFile {
  public:
    // The temporary file is named `.<program>-<random>.tmp`, so a sysop can
    // tell whose it is.
    explicit ReplacedFile(std::string program) : program_(std::move(program)) {}
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;
    // Without a commit the temporary file is removed.
    ~ReplacedFile();

    bool open(const std::string& name);
    // Writes DOS text (CR LF line ends).
    TextWriter& text() { return *writer_; }
    // Takes bytes as they are, for content that keeps its own line ends.
    // Unbuffered: hand it large pieces. A file is written through one of
    // text() and bytes(), never both.
    ByteSink& bytes() { return file_; }
    // Flushes, closes and puts the new file in place; false on any failure,
    // after which the target is as it was before open().
    bool commit();

  private:
    void discard() noexcept;

    std::string program_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty when writing in place
    StdioFile file_;
    std::optional<TextWriter> writer_;
};

}  // namespace wug
