#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// Null-safe reader over one decoded JSON dictionary or array. Every read answers with a usable
// value ("", 0, false, an empty wrapper) instead of failing. The wrapper never copies the
// container: wrappers of nested values share the reply's objects.
class TNDataWrapper {
public:
    TNDataWrapper() = default;

    // A wrapper of `object` when it is a dictionary or an array, otherwise one without data.
    static TNDataWrapper dataWrapperWithObject(const sys::Value& object);

    const sys::Value& data() const { return data_; }
    // Replaces the wrapped value (no check of its kind).
    void setData(sys::Value data) { data_ = std::move(data); }
    // Entries of a dictionary, elements of an array; 0 otherwise.
    std::size_t count() const { return data_.count(); }
    // Compact JSON text of the wrapped value.
    std::string toString() const;
    // Writes the wrapped value's description to the system log.
    void printData() const;

    // ---- Reads by key: only a wrapped dictionary is looked into.
    // The value as decoded (a null stays null); none when missing.
    sys::Value getObjectForKey(std::string_view key) const;
    // A wrapper of the value; of a new empty dictionary when the key is missing; without data
    // when the value is neither a dictionary nor an array.
    TNDataWrapper getDataWrapperForKey(std::string_view key) const;
    // Texts unchanged, numbers as their text form, "" for anything else.
    std::string getStringForKey(std::string_view key) const;
    // Numeric reads go through the text form, so a number and the text of its digits agree.
    std::int64_t getIntegerForKey(std::string_view key) const;
    long long getLongLongForKey(std::string_view key) const;
    double getFloatForKey(std::string_view key) const;  // read in single precision
    double getDoubleForKey(std::string_view key) const;
    bool getBoolForKey(std::string_view key) const;

    // ---- Reads by index: only a wrapped array is looked into; inside when 0 <= index < count.
    sys::Value getObjectForIndex(std::int64_t index) const;
    // A wrapper of the element; of a new empty array when outside; without data when the
    // element is neither a dictionary nor an array.
    TNDataWrapper getDataWrapperForIndex(std::int64_t index) const;
    std::string getStringForIndex(std::int64_t index) const;
    std::int64_t getIntegerForIndex(std::int64_t index) const;
    long long getLongLongForIndex(std::int64_t index) const;
    double getFloatForIndex(std::int64_t index) const;
    double getDoubleForIndex(std::int64_t index) const;
    bool getBoolForIndex(std::int64_t index) const;

    // ---- Changes of a wrapped mutable container; each answers whether it changed it.
    bool setData(sys::Value data, std::string_view key);
    bool removeDataForKey(std::string_view key);
    bool addData(sys::Value data);
    bool setData(sys::Value data, std::int64_t index);
    // Inserts before an existing element (appending at the count is refused).
    bool insertData(sys::Value data, std::int64_t index);
    bool removeDataAtIndex(std::int64_t index);

    // The same container object (identity, not content); two wrappers without data are equal.
    friend bool operator==(const TNDataWrapper& a, const TNDataWrapper& b) {
        return a.data_.isSame(b.data_);
    }
    // Consistent with ==: the container's address, or the value's text for anything else.
    std::size_t hash() const;
    std::string description() const { return data_.description(); }

private:
    explicit TNDataWrapper(sys::Value data) : data_(std::move(data)) {}

    const sys::Value* valueForKey(std::string_view key) const;
    const sys::Value* valueAtIndex(std::int64_t index) const;
    static TNDataWrapper wrapperOf(const sys::Value* value, sys::Value whenMissing);
    static std::string stringOf(const sys::Value* value);
    sys::Array* mutableArray() const;

    sys::Value data_;
};
