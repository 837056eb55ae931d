#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/foundation/Value.h"

namespace sys {

// The whole file, or none when it cannot be read; `error` then holds the reason (a missing
// file is std::errc::no_such_file_or_directory, a folder std::errc::is_a_directory).
std::optional<Data> readFile(const std::filesystem::path& path, std::error_code* error = nullptr);

// The whole file when it is a regular file of this process's user, opened without following a
// link (nor waiting for a pipe's writer); none otherwise. For a file under a name anybody can
// guess, in a folder that may be shared: what somebody else left there is never read.
std::optional<Data> readOwnFile(const std::filesystem::path& path);
// Whether `path` itself (a link is not followed) is a regular file of this process's user.
bool isOwnFile(const std::filesystem::path& path);

// rw-------: what a written file gets unless the caller asks otherwise. What the program
// writes is its owner's alone, whatever the umask.
inline constexpr std::filesystem::perms kDefaultFilePermissions =
    std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

// Flushes the entries of `folder` (names added, replaced, removed) to disk, so a rename or a
// removal in it outlasts a power cut; false with errno set when it cannot.
bool flushFolder(const std::filesystem::path& folder);

// Writes to a temporary file beside `path`, flushes it to disk, renames it over `path` and
// flushes the folder (and the parent of each folder it made), so readers see the old or the
// new content, never a mix, and once it returns true the new content under `path` outlasts a
// power cut. `permissions` applies to the new file; missing folders on the way are made 0700
// (Paths::makeMissingFolders). On failure `error` says why; a failure before the rename leaves
// nothing behind and `path` untouched, one flushing the folders after it leaves the new
// content in place, not yet known to be on disk.
bool writeFileAtomically(const std::filesystem::path& path, const Data& bytes,
                         std::filesystem::perms permissions = kDefaultFilePermissions,
                         std::error_code* error = nullptr);
bool writeFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::filesystem::perms permissions = kDefaultFilePermissions,
                         std::error_code* error = nullptr);

// Removes the temporary files that writeFileAtomically() left under `root` (any depth) when
// its process was killed mid-write: those of processes that no longer run, and any older than
// an hour (the process id may have been reused). Returns how many it removed.
std::size_t removeStaleTemporaryFiles(const std::filesystem::path& root);

// Renames `path` to "<name>.<label>-<UTC time>" (with "-2", "-3"... when taken) in its folder,
// so that a file the program cannot use is kept instead of overwritten. The new path, or none
// when the rename failed (`error` says why).
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& path,
                                               std::string_view label,
                                               std::error_code* error = nullptr);

// Removes the file (or empty folder); false when nothing was removed.
bool removeFile(const std::filesystem::path& path);

}  // namespace sys
