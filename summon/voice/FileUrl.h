#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Local files named as URLs ("file:///path"), the way the record screens hand a recording to
// their openers. The path is written as it is (no escaping) and read back the same way.
std::string fileUrlForPath(const std::filesystem::path& path);
// The path of a "file://" URL; none for any other text.
std::optional<std::filesystem::path> pathOfFileUrl(std::string_view url);
