#include "io/replaced_file.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <system_error>

#include "io/platform.h"
#include "io/signal_cleanup.h"

namespace wug {

namespace fs = std::filesystem;

namespace {

// A link names the file to replace, not itself.
std::optional<fs::path> follow_links(fs::path path) {
    constexpr int max_hops = 40;
    for (int hop = 0; hop < max_hops; ++hop) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(path, error))) return path;
        fs::path link = fs::read_symlink(path, error);
        if (error) return std::nullopt;
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::nullopt;
}

std::string unique_suffix() {
    static std::uint64_t calls = 0;
    std::uint64_t seed = ++calls * 0x9E3779B97F4A7C15u;
    seed ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
        // The clock and the counter still make a collision unlikely, and
        // create_new() refuses one.
    }
    std::mt19937_64 mix(seed);
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string suffix(12, '0');
    for (char& c : suffix) c = digits[mix() % (sizeof digits - 1)];
    return suffix;
}

}  // namespace

ReplacedFile::~ReplacedFile() { discard(); }

bool ReplacedFile::open(const std::string& name) {
    const std::optional<fs::path> target = follow_links(fs::path(name));
    if (!target || target->filename().empty()) return false;
    target_ = *target;

    std::error_code error;
    const fs::file_status status = fs::status(target_, error);
    const fs::file_type type = status.type();
    if (type == fs::file_type::directory) return false;
    if (type != fs::file_type::regular && type != fs::file_type::not_found && type != fs::file_type::none) {
        file_ = StdioFile::open_write(target_.string());
        if (!file_.is_open()) return false;
        writer_.emplace(file_);
        return true;
    }
    // Replacing by rename needs no write access to the old file; without
    // this a read-only display file would be overwritten after all.
    if (type == fs::file_type::regular && !may_write(target_.string())) return false;

    fs::path directory = target_.parent_path();
    if (directory.empty()) directory = ".";
    if (!fs::is_directory(directory, error)) return false;
    constexpr int attempts = 16;
    for (int attempt = 0; attempt < attempts && !file_.is_open(); ++attempt) {
        temporary_ = directory / ("." + program_ + "-" + unique_suffix() + ".tmp");
        file_ = StdioFile::create_new(temporary_.string());
    }
    if (!file_.is_open()) {
        temporary_.clear();
        return false;
    }
    remove_if_interrupted(temporary_.string());
    // A new file gets the mode of a plain create, which the create above
    // already gave it; a replaced one keeps its own.
    if (type == fs::file_type::regular) {
        fs::permissions(temporary_, status.permissions(), fs::perm_options::replace, error);
        if (error) {
            discard();
            return false;
        }
    }
    writer_.emplace(file_);
    return true;
}

bool ReplacedFile::commit() {
    if (!writer_) return false;
    bool written = writer_->flush();
    written = file_.close() && written;
    if (temporary_.empty()) return written;
    if (written) {
        std::error_code error;
        fs::rename(temporary_, target_, error);
        written = !error;
    }
    if (written) {
        keep_if_interrupted();
        temporary_.clear();
    } else {
        discard();
    }
    return written;
}

void ReplacedFile::discard() noexcept {
    file_.close();
    if (!temporary_.empty()) {
        std::error_code error;
        fs::remove(temporary_, error);
        keep_if_interrupted();
        temporary_.clear();
    }
}

}  // namespace wug
