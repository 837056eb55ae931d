/*
 * Makes file URLs by putting the scheme before the path and reads them back by cutting it off.
 */
#include "summon/voice/FileUrl.h"

namespace {

constexpr std::string_view kScheme = "file://";

}  // namespace

std::string fileUrlForPath(const std::filesystem::path& path) {
    return std::string(kScheme) + path.string();
}

std::optional<std::filesystem::path> pathOfFileUrl(std::string_view url) {
    // The scheme alone names no path.
    if (!url.starts_with(kScheme) || url.size() == kScheme.size()) return std::nullopt;
    return std::filesystem::path(url.substr(kScheme.size()));
}
