#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace sys {

// Property lists <-> Value: dictionaries, arrays, strings, booleans, 64-bit integers, reals,
// data and dates. Null and none have no property-list form: a value holding one anywhere is
// refused whole, and nothing is written.
class Plist {
public:
    enum class Format { Xml, Binary };

    // None when the file is missing, unreadable or not a property list.
    static std::optional<Value> read(const std::filesystem::path& path,
                                     std::string* error = nullptr);
    static std::optional<Value> decode(const Data& bytes, std::string* error = nullptr);

    // Replaces the file atomically (see writeFileAtomically); false, with the file untouched,
    // when the value cannot be a property list or the write fails.
    static bool write(const std::filesystem::path& path, const Value& value,
                      Format format = Format::Binary, std::string* error = nullptr);
    static bool write(const std::filesystem::path& path, const Value& value, Format format,
                      std::filesystem::perms permissions, std::string* error = nullptr);
    static std::optional<Data> encode(const Value& value, Format format,
                                      std::string* error = nullptr);
};

}  // namespace sys
