/*
 * Turns the sandbox directories into strings and joins names below them. The ByAppending functions
 * fetch their directory on each call and pass it through one joining helper, and the lower-case
 * overloads merely forward to them. Nothing here creates a directory or checks that a path exists.
 */
#include "ui/NSString_SystemPath.h"

#include "platform/foundation/Paths.h"

namespace {

// The name joins as a component below the directory: its own leading or trailing slashes
// never make it an absolute path.
std::string appendingPathComponent(std::string directory, std::string_view name) {
    const std::size_t first = name.find_first_not_of('/');
    // An empty name, or one made of slashes alone, adds no component and no trailing slash.
    if (first == std::string_view::npos) return directory;
    // Only the outer slashes go: "/x/" has its first and last other character at index 1, giving
    // length 1 and "x", while "a/b.plist" keeps its inner slash.
    name = name.substr(first, name.find_last_not_of('/') - first + 1);
    // A directory that already ends in a slash gets no second one.
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + std::string(name);
}

}  // namespace

std::string LibraryDirectoryPath() {
    return sys::Paths::library().string();
}

std::string LibraryPathByAppending(std::string_view name) {
    return appendingPathComponent(LibraryDirectoryPath(), name);
}

std::string DocumentDirectoryPath() {
    return sys::Paths::documents().string();
}

std::string DocumentPathByAppending(std::string_view name) {
    return appendingPathComponent(DocumentDirectoryPath(), name);
}

std::string CachesDirectoryPath() {
    return sys::Paths::caches().string();
}

std::string libraryPath() {
    return LibraryDirectoryPath();
}
std::string libraryPath(std::string_view name) {
    return LibraryPathByAppending(name);
}
std::string documentPath() {
    return DocumentDirectoryPath();
}
std::string documentPath(std::string_view name) {
    return DocumentPathByAppending(name);
}
