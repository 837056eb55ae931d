#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// What a store found in its file, a property list holding one dictionary.
//
// A damaged file (not a property list, or not a dictionary) is moved aside as
// "<name>.damaged-<UTC time>", never over an earlier copy, with a log line naming the copy; the
// store then starts empty. A file that exists but cannot be read (permissions, I/O, a folder)
// is not damaged: it is left alone and reported as out of reach, so the caller can refuse to
// write over it; so is a damaged file that cannot be moved aside.
struct StoredDictionary {
    enum class State { Read, Missing, KeptAside, OutOfReach };

    State state = State::Missing;
    // The file's dictionary when Read; an empty one otherwise.
    DictionaryPtr values;
    // OutOfReach: why, as "cannot read <name> (<errno text>)" or "<name> is damaged (...) and
    // cannot be moved aside (<errno text>)".
    std::string problem;

    // `owner` starts the log line ("user defaults: ...").
    static StoredDictionary read(const std::filesystem::path& path, std::string_view owner);
};

}  // namespace sys
