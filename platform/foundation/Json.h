#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace sys {

// JSON text <-> Value. Objects decode to mutable dictionaries in document order, arrays to
// mutable arrays, integers that fit to Int, other numbers to Double, true/false to Bool.
class Json {
public:
    // None on malformed input (never throws); `error` then says why.
    static std::optional<Value> decode(std::string_view text, std::string* error = nullptr);
    static std::optional<Value> decode(const Data& bytes, std::string* error = nullptr);
    // Compact UTF-8. None and data encode as null, dates as seconds since 1970.
    static std::string encode(const Value& value);
};

}  // namespace sys
