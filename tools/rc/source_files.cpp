#include "rc/source_files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qvrc {

std::optional<std::string> readFileFromDisk(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream contents;
    contents << in.rdbuf();
    if (in.bad()) {
        return std::nullopt;
    }
    return std::move(contents).str();
}

std::string resolveBeside(const std::string& from, const std::string& relative) {
    std::filesystem::path target{relative};
    if (target.is_absolute()) {
        return target.lexically_normal().string();
    }
    return (std::filesystem::path{from}.parent_path() / target).lexically_normal().string();
}

} // namespace qvrc
