#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sys {

class Value;

// Raw bytes (NSData).
using Data = std::vector<std::uint8_t>;

// A point in time as seconds since 1970-01-01 UTC (NSDate).
struct Date {
    double secondsSince1970 = 0;
    friend bool operator==(const Date&, const Date&) = default;
    friend auto operator<=>(const Date&, const Date&) = default;
};

// An ordered list of values, shared by pointer between the Values that hold it.
class Array {
public:
    Array() = default;
    Array(std::initializer_list<Value> items);
    explicit Array(std::vector<Value> items);

    // Members that touch the elements are defined below Value: a vector's members need a
    // complete element type.
    std::size_t size() const;
    bool empty() const;
    const Value& operator[](std::size_t i) const;
    Value& operator[](std::size_t i);
    // The element, or none when outside.
    const Value& at(std::int64_t i) const;
    void push_back(Value v);
    void insert(std::size_t index, Value v);
    void erase(std::size_t index);
    void clear();
    void reserve(std::size_t n);

    std::vector<Value>& items() { return items_; }
    const std::vector<Value>& items() const { return items_; }
    std::vector<Value>::const_iterator begin() const;
    std::vector<Value>::const_iterator end() const;
    std::vector<Value>::iterator begin();
    std::vector<Value>::iterator end();

    bool isMutable() const { return mutable_; }
    void setMutable(bool m) { mutable_ = m; }

private:
    std::vector<Value> items_;
    bool mutable_ = true;
};

// A dictionary with text keys that keeps insertion order; setting an existing key keeps its place.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary() = default;
    Dictionary(std::initializer_list<Entry> entries);

    std::size_t size() const;
    bool empty() const;
    bool contains(std::string_view key) const;
    // The value under the key, or none when missing.
    const Value& get(std::string_view key) const;
    const Value& operator[](std::string_view key) const { return get(key); }
    Value* find(std::string_view key);
    const Value* find(std::string_view key) const;
    void set(std::string key, Value value);
    // Adds an entry without looking for the key first: for builders that know the key is new
    // or call removeDuplicateKeys() once they are done.
    void append(std::string key, Value value);
    // Keeps each key once, at its first place, with the value set last.
    void removeDuplicateKeys();
    bool remove(std::string_view key);
    void clear();
    void reserve(std::size_t n);
    std::vector<std::string> keys() const;

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool isMutable() const { return mutable_; }
    void setMutable(bool m) { mutable_ = m; }

private:
    std::vector<Entry> entries_;
    bool mutable_ = true;
};

using ArrayPtr = std::shared_ptr<Array>;
using DictionaryPtr = std::shared_ptr<Dictionary>;

// The one dynamic value: what JSON, property lists and loosely typed parameters decode into.
// Copying a Value that holds an array or a dictionary shares the container.
class Value {
public:
    enum class Type { None, Null, Bool, Int, Double, String, Data, Date, Array, Dictionary };
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };

    Value() = default;  // none: absent
    Value(std::nullptr_t) = delete;
    Value(NullTag) : v_(NullTag{}) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
    Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
    // Beyond the int64 range an unsigned count becomes a double.
    Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}
    Value(unsigned long long i);
    Value(double d) : v_(d) {}
    Value(const char* s) {  // a null pointer is none
        if (s) v_ = std::string(s);
    }
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(sys::Data d) : v_(std::move(d)) {}
    Value(sys::Date d) : v_(d) {}
    Value(ArrayPtr a) : v_(a ? std::move(a) : std::make_shared<sys::Array>()) {}
    Value(DictionaryPtr d) : v_(d ? std::move(d) : std::make_shared<sys::Dictionary>()) {}
    Value(sys::Array a) : v_(std::make_shared<sys::Array>(std::move(a))) {}
    Value(sys::Dictionary d) : v_(std::make_shared<sys::Dictionary>(std::move(d))) {}

    static Value null() { return Value(NullTag{}); }
    static Value array(std::initializer_list<Value> items = {});
    static Value dictionary(std::initializer_list<Dictionary::Entry> entries = {});

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNone() const { return type() == Type::None; }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    bool isNumber() const { return isBool() || isInt() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    bool isContainer() const { return isArray() || isDictionary(); }
    // None and null both read as "nothing there".
    bool isNothing() const { return isNone() || isNull(); }

    // Typed reads; each gives its zero value when the Value holds another type.
    bool asBool() const;                  // numbers: non-zero
    std::int64_t asInt() const;           // doubles truncate, bools 1/0
    double asDouble() const;              // ints and bools widen
    const std::string& asString() const;  // "" unless a string
    const sys::Data& asData() const;
    // Moves the bytes out of a data value (which is then empty); empty for any other type.
    sys::Data takeData();
    sys::Date asDate() const;
    // The shared container, or null when the Value is not one.
    ArrayPtr asArray() const;
    DictionaryPtr asDictionary() const;

    // Dictionary and array lookups that never fail: none when missing or of another kind.
    const Value& operator[](std::string_view key) const;
    const Value& at(std::int64_t index) const;
    // Elements of an array or entries of a dictionary; 0 otherwise.
    std::size_t count() const;

    // Text form of a number: integers in decimal, booleans 1/0, doubles in the shortest
    // round-trip form with a point. Empty for anything that is not a number.
    std::string numberText() const;

    // Identity for containers (the same shared object), equality for everything else.
    bool isSame(const Value& other) const;
    // Deep equality (containers by content).
    friend bool operator==(const Value& a, const Value& b);

    // A copy that shares no container with this one; `mutableContainers` marks the copies.
    Value deepCopy(bool mutableContainers = true) const;

    // A short human-readable description (for logs and test failures).
    std::string description() const;

private:
    std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, sys::Data,
                 sys::Date, ArrayPtr, DictionaryPtr>
        v_;
};

inline std::size_t Array::size() const { return items_.size(); }
inline bool Array::empty() const { return items_.empty(); }
inline const Value& Array::operator[](std::size_t i) const { return items_[i]; }
inline Value& Array::operator[](std::size_t i) { return items_[i]; }
inline void Array::clear() { items_.clear(); }
inline void Array::reserve(std::size_t n) { items_.reserve(n); }
inline std::vector<Value>::const_iterator Array::begin() const { return items_.begin(); }
inline std::vector<Value>::const_iterator Array::end() const { return items_.end(); }
inline std::vector<Value>::iterator Array::begin() { return items_.begin(); }
inline std::vector<Value>::iterator Array::end() { return items_.end(); }

inline std::size_t Dictionary::size() const { return entries_.size(); }
inline bool Dictionary::empty() const { return entries_.empty(); }
inline void Dictionary::clear() { entries_.clear(); }
inline void Dictionary::reserve(std::size_t n) { entries_.reserve(n); }
inline std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const {
    return entries_.begin();
}
inline std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const {
    return entries_.end();
}

// The shortest text that reads back as the same double, always with a point or exponent
// ("1.5", "3.0", "1e+20").
std::string shortestDoubleText(double d);

}  // namespace sys
