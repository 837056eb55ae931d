#pragma once

#include <filesystem>

#include "platform/foundation/FileDescriptor.h"

namespace demoservice {

// A data folder is one service's: a second service started on it would remove the first one's
// uploads in flight (files written just before their rows commit look like files no row names)
// and `--reset` would wipe the store under it. The service holds a lock of the kernel's
// (flock) on the folder itself for as long as it stands, which cannot be deleted while the
// store is in it (a lock on a file in the folder held nothing once that file was deleted, and a
// second service started). Every path to the folder (a symbolic link, "DIR/.",
// a bind mount) names the one lock. The kernel lets it go however the process ends, so a
// service killed leaves nothing to clean up. A second service on the folder is refused before it
// changes anything, in the same process too (the lock belongs to the open folder, not to the
// process).
class DataFolderLock {
public:
    // Takes the folder (made when missing) for the caller. Throws std::runtime_error naming the
    // folder and the process holding it when another service has it, or why it cannot be
    // locked.
    explicit DataFolderLock(const std::filesystem::path& folder);
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    sys::FileDescriptor folder_;
};

}  // namespace demoservice
