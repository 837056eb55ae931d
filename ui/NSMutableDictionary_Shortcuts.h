#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/foundation/Value.h"

// Setters on a dictionary that box scalars into number values.
void setFloat(sys::Dictionary& dictionary, std::string_view key, float value);
void setDouble(sys::Dictionary& dictionary, std::string_view key, double value);
void setLongLong(sys::Dictionary& dictionary, std::string_view key, std::int64_t value);
// A value above the signed 64-bit range is kept as a double.
void setUnsignedLongLong(sys::Dictionary& dictionary, std::string_view key, std::uint64_t value);
void setBool(sys::Dictionary& dictionary, std::string_view key, bool value);
void setInteger(sys::Dictionary& dictionary, std::string_view key, std::int64_t value);
void setUnsignedInteger(sys::Dictionary& dictionary, std::string_view key, std::uint64_t value);

// Stores the value under the key; a none value removes the key, a missing key changes
// nothing. A null value is stored like any other.
void setObjectOrNil(sys::Dictionary& dictionary, std::optional<std::string_view> key,
                    const sys::Value& value);
