#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// The app's small settings: one binary property list, "drapolix.plist" under
// Paths::preferences(), read on first use. Thread-safe.
//
// Durability: every change is written to the file (atomically) before the setter returns, so a
// crash loses nothing; synchronize() retries a write that failed and reports whether the file
// now holds everything. Stored and returned containers are copies: changing a returned array
// never changes the store.
//
// A readable file is never lost. A damaged file (not a property list, not a dictionary) is
// moved aside as "drapolix.plist.damaged-<time>" with a log line naming it, and the store
// starts empty. A file that exists but cannot be read (permissions, I/O) is not damaged: it is
// left alone, reads give nothing, changes are refused, and every use tries to read it again.
class UserDefaults {
public:
    static UserDefaults& standard();

    // The value under `key`, none when missing.
    Value objectForKey(std::string_view key) const;
    // Booleans and numbers by value; strings read "YES", "true", "1" (and any text starting,
    // after blanks and a sign and zeros, with Y, T or 1-9) as true. Missing: false.
    bool boolForKey(std::string_view key) const;
    // Numbers by value (doubles truncate); strings by their leading decimal digits. Missing: 0.
    std::int64_t integerForKey(std::string_view key) const;
    double doubleForKey(std::string_view key) const;
    // Strings unchanged, numbers as decimal text; none for anything else or a missing key.
    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<Date> dateForKey(std::string_view key) const;

    // Setting none removes the key. A value that cannot be a property list (null anywhere
    // inside, text that is not UTF-8) is refused: false, and the store keeps what it had. False
    // too when the file cannot be written (the log says why); the change then stays in memory
    // and the next change or synchronize() writes it again. Setting the value a key holds
    // already (equal, and of the same kinds throughout) writes nothing.
    bool setObject(const Value& value, std::string_view key);
    void setBool(bool value, std::string_view key);
    void setInteger(std::int64_t value, std::string_view key);
    void setDouble(double value, std::string_view key);
    void setString(std::string value, std::string_view key);
    // Sets every key of `values` as setObject does, in one write of the file. A value that
    // cannot be a property list refuses them all: false, and the store keeps what it had.
    bool setObjects(const Dictionary& values);
    void removeObjectForKey(std::string_view key);

    // True when the file holds every change made so far.
    bool synchronize();
    // A copy of everything stored, as a dictionary.
    Value dictionaryRepresentation() const;

    // Forgets what was read, so that the next use reads the file of the current sandbox.
    void resetForTesting();

    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

private:
    UserDefaults() = default;
    void loadLocked() const;
    bool writeLocked();

    mutable std::mutex mutex_;
    // False until the file has been read, found missing or moved aside as damaged.
    mutable bool loaded_ = false;
    // The last reason the file could not be read, logged once per change of reason.
    mutable std::string readProblem_;
    mutable std::filesystem::path path_;
    mutable DictionaryPtr values_;
    bool dirty_ = false;
};

}  // namespace sys
