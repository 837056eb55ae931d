#pragma once

#include <filesystem>

namespace sys {

// The app's sandbox: a root folder holding Library, Library/Preferences, Documents, Caches and
// tmp. The root is the folder the setting DRAPOLIX_HOME names, else the app's own
// ~/.local/share/drapolix. The app's folders are made on first use with mode 0700, and one an
// earlier run left open to others is closed on use; a folder the person named is theirs: the
// app gives it 0700 only when it makes it, and never changes the mode of one that exists.
// Nothing here follows a link to change a mode: a link keeps its mode and so does its target.
class Paths {
public:
    static std::filesystem::path root();
    static std::filesystem::path library();
    static std::filesystem::path preferences();
    static std::filesystem::path documents();
    static std::filesystem::path caches();
    static std::filesystem::path tmp();

    // A folder of the app's own: made when missing, with each level this makes 0700; found
    // open to group or others, it gets 0700. Answers the folder.
    static std::filesystem::path makeOwnFolder(const std::filesystem::path& folder);
    // The levels of `folder` that are missing, each made 0700 whatever the umask; the levels
    // that exist keep their mode (they may be the person's, or shared). False when one of them
    // cannot be made. Every folder the program makes is made here.
    static bool makeMissingFolders(const std::filesystem::path& folder);
    // A file of the app's own found open to group or others gets 0600.
    static void closeOwnFile(const std::filesystem::path& file);

    // Points the sandbox at `root` (tests: a fresh temporary folder), taken as a folder the
    // person named. Empty returns to the setting.
    static void setRootForTesting(const std::filesystem::path& root);
};

}  // namespace sys
