/*
 * Reads a property list file into a dictionary and sorts the result into the four states. A
 * decoding failure leads to an attempt to move the file aside, and only when that fails too is a
 * damaged file out of reach.
 */
#include "platform/foundation/StoredDictionary.h"

#include "platform/foundation/File.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace sys {

StoredDictionary StoredDictionary::read(const std::filesystem::path& path, std::string_view owner) {
    StoredDictionary found;
    // Set before any return, so a caller gets an empty dictionary, not a null pointer, when
    // nothing is read.
    found.values = std::make_shared<Dictionary>();
    const std::string name = path.filename().string();
    std::error_code readError;
    const auto bytes = readFile(path, &readError);
    if (!bytes) {
        // `state` is still Missing here, and a missing file is no problem to report.
        if (readError == std::errc::no_such_file_or_directory) return found;
        found.state = State::OutOfReach;
        found.problem = "cannot read " + name + " (" + readError.message() + ")";
        return found;
    }
    std::string error;
    auto stored = Plist::decode(*bytes, &error);
    if (stored && stored->isDictionary()) {
        found.state = State::Read;
        found.values = stored->asDictionary();
        return found;
    }
    // Decoding succeeded but gave another kind of value, so the reason is supplied here.
    if (stored) error = "not a dictionary";
    std::error_code moveError;
    if (const auto kept = moveAside(path, "damaged", &moveError)) {
        Log::write(std::string(owner) + ": " + name + " is damaged (" + error + "); kept as " +
                   kept->filename().string() + ", starting empty");
        found.state = State::KeptAside;
        return found;
    }
    found.state = State::OutOfReach;
    found.problem = name + " is damaged (" + error + ") and cannot be moved aside (" +
                    moveError.message() + ")";
    return found;
}

}  // namespace sys
