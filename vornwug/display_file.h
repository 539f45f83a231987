#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "datafile/stdio_file.h"
#include "datafile/text_writer.h"

namespace wug {

// The display file, which a BBS may show at any moment: it is written under a
// temporary name beside the target and renamed over it only by commit(), so
// readers see the old file or the new one and a failed run changes nothing.
// Devices and FIFOs cannot be replaced that way and are written in place.
class DisplayFile {
  public:
    DisplayFile() = default;
    DisplayFile(const DisplayFile&) = delete;
    DisplayFile& operator=(const DisplayFile&) = delete;
    // Without a commit the temporary file is removed.
    ~DisplayFile();

    bool open(const std::string& name);
    TextWriter& text() { return *writer_; }
    // Flushes, closes and puts the new file in place; false on any failure,
    // after which the target is as it was before open().
    bool commit();

  private:
    void discard() noexcept;

    std::filesystem::path target_;
    std::filesystem::path temporary_;  // empty when writing in place
    StdioFile file_;
    std::optional<TextWriter> writer_;
};

}  // namespace wug
