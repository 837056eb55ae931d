#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// The whole file, or none when it cannot be read.
std::optional<Data> readFile(const std::filesystem::path& path);

// rw-r--r--: what a written file gets unless the caller asks for less.
inline constexpr std::filesystem::perms kDefaultFilePermissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
    std::filesystem::perms::group_read | std::filesystem::perms::others_read;

// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`, so
// readers see the old or the new content, never a mix. `permissions` applies to the new file.
bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes,
                         std::filesystem::perms permissions = kDefaultFilePermissions);
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::filesystem::perms permissions = kDefaultFilePermissions);

// Removes the file (or empty folder); false when nothing was removed.
bool removeFile(const std::filesystem::path& path);

}  // namespace sys
