/*
 * Builds the three file names that belong to a wugfile number and, the other way round, reads the
 * number out of a datafile's path by checking its stem and extension.
 */
#include "display/frame.h"

#include <cctype>
#include <filesystem>

namespace wug::display::frame {

Names names_for(std::string_view number) {
    const std::string n(number);
    return {"wug" + n + ".dat", "header" + n + ".wug", "footer" + n + ".wug"};
}

std::optional<std::string> number_of(const std::string& datafile) {
    const std::filesystem::path path(datafile);
    std::string stem = path.stem().string();
    std::string extension = path.extension().string();
    // Taken before the stem is lowered, so the number keeps its case: WUG1A.DAT gives 1A.
    const std::string number = stem.size() > 3 ? stem.substr(3) : std::string();
    for (char& c : stem) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (number.empty() || stem.compare(0, 3, "wug") != 0 || extension != ".dat") return std::nullopt;
    return number;
}

}  // namespace wug::display::frame
