#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// The whole file, or none when it cannot be read.
std::optional<Data> readFile(const std::filesystem::path& path);

// Writes to a temporary file beside `path`, flushes it to disk and renames it over `path`, so
// readers see the old or the new content, never a mix. `permissions` applies to the new file.
bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes,
                         std::filesystem::perms permissions = std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::group_read |
                                                              std::filesystem::perms::others_read);
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text);

// Removes the file (or empty folder); false when nothing was removed.
bool removeFile(const std::filesystem::path& path);

}  // namespace sys
