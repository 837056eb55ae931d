#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// Property lists <-> Value: dictionaries, arrays, strings, booleans, 64-bit integers, reals,
// data and dates. Null and none have no property-list form, nor has text that is not UTF-8 or
// holds a NUL: a value holding one anywhere is refused whole, and nothing is written.
//
// Reading never hands the bytes to a library: both formats are read here, iteratively, within
// fixed bounds (nesting, decoded size), and a value is accepted only when it could be written
// back. Whatever the bytes hold, reading gives a value or an error, never a crash.
class Plist {
public:
    enum class Format { Xml, Binary };

    // Property-list dates count from 2001-01-01 UTC.
    static constexpr double kSecondsFrom1970To2001 = 978307200;
    // Containers nest at most this deep (the outermost value is at depth 0).
    static constexpr int kMaxDepth = 512;
    // Text a property list can hold: UTF-8 without NUL characters (strings and keys).
    static bool isStorableText(std::string_view text);
    // Dates the files can hold: whole seconds within a signed 32-bit count from 2001-01-01.
    static bool isStorableDate(Date date);

    // None when the file is missing, unreadable or not a property list.
    static std::optional<Value> read(const std::filesystem::path& path,
                                     std::string* error = nullptr);
    static std::optional<Value> decode(const Data& bytes, std::string* error = nullptr);

    // Replaces the file atomically (see writeFileAtomically); false when the value cannot be a
    // property list (the file untouched) or the write fails (as writeFileAtomically says).
    static bool write(const std::filesystem::path& path, const Value& value,
                      Format format = Format::Binary, std::string* error = nullptr);
    static bool write(const std::filesystem::path& path, const Value& value, Format format,
                      std::filesystem::perms permissions, std::string* error = nullptr);
    static std::optional<Data> encode(const Value& value, Format format,
                                      std::string* error = nullptr);
};

}  // namespace sys
