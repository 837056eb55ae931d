#pragma once

#include <string>
#include <string_view>

// Paths of the sandbox's Library, Documents and Caches directories, optionally with a name
// appended as one more path component.
std::string LibraryDirectoryPath();
std::string LibraryPathByAppending(std::string_view name);
std::string DocumentDirectoryPath();
std::string DocumentPathByAppending(std::string_view name);
std::string CachesDirectoryPath();

std::string libraryPath();
std::string libraryPath(std::string_view name);
std::string documentPath();
std::string documentPath(std::string_view name);
