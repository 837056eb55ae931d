/*
 * Reads and changes a decoded JSON container without failing on missing or unsuitable entries.
 * Lookups go through valueForKey or valueAtIndex, which answer a null pointer for a wrong kind of
 * container or an absent entry; the public reads turn that into their defaults. Numbers and
 * booleans are parsed from the string read, so they share its rules. Changes are made in the
 * wrapped container itself, so other wrappers of the same object see them.
 */
#include "shell/TNDataWrapper.h"

#include <functional>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/uikit/KeyValueCoding.h"

TNDataWrapper TNDataWrapper::dataWrapperWithObject(const sys::Value& object) {
    return object.isContainer() ? TNDataWrapper(object) : TNDataWrapper();
}

std::string TNDataWrapper::toString() const {
    return sys::Json::encode(data_);
}

void TNDataWrapper::printData() const {
    sys::Log::write("data is:\r\n " + description());
}

const sys::Value* TNDataWrapper::valueForKey(std::string_view key) const {
    if (!data_.isDictionary()) return nullptr;
    return data_.asDictionary()->find(key);
}

const sys::Value* TNDataWrapper::valueAtIndex(std::int64_t index) const {
    if (!data_.isArray()) return nullptr;
    const auto& items = data_.asArray()->items();
    // With two elements, 0 and 1 pass, while -1 and 2 give null. Testing for a negative index
    // first means the cast only sees values it can represent.
    if (index < 0 || static_cast<std::uint64_t>(index) >= items.size()) return nullptr;
    // Points at an element of the array, so it has to be used before the array is changed.
    return &items[static_cast<std::size_t>(index)];
}

// The fallback applies to an absent entry only. An entry that is there but holds a text, a number
// or null gives a wrapper without data. Either way the caller gets a wrapper, so nested reads can
// be chained without checks.
TNDataWrapper TNDataWrapper::wrapperOf(const sys::Value* value, sys::Value whenMissing) {
    if (!value) return TNDataWrapper(std::move(whenMissing));
    return dataWrapperWithObject(*value);
}

std::string TNDataWrapper::stringOf(const sys::Value* value) {
    if (!value) return {};
    // A boolean becomes "1" or "0" here, which is what lets the numeric reads work on it too.
    return sys::KeyValueCoding::stringValue(*value);
}

sys::Value TNDataWrapper::getObjectForKey(std::string_view key) const {
    const sys::Value* value = valueForKey(key);
    return value ? *value : sys::Value();
}

TNDataWrapper TNDataWrapper::getDataWrapperForKey(std::string_view key) const {
    return wrapperOf(valueForKey(key), sys::Value(sys::Dictionary()));
}

std::string TNDataWrapper::getStringForKey(std::string_view key) const {
    return stringOf(valueForKey(key));
}

std::int64_t TNDataWrapper::getIntegerForKey(std::string_view key) const {
    // A fraction is cut off: 12.7 becomes "12.7" and then 12. Text that doesn't start with a
    // number gives 0.
    return sys::TextNumbers::integerValue(getStringForKey(key));
}

long long TNDataWrapper::getLongLongForKey(std::string_view key) const {
    return getIntegerForKey(key);
}

double TNDataWrapper::getFloatForKey(std::string_view key) const {
    // The result is a double that has been rounded to single precision, so "0.1" comes back as the
    // value of 0.1f and differs from getDoubleForKey.
    return sys::TextNumbers::floatValue(getStringForKey(key));
}

double TNDataWrapper::getDoubleForKey(std::string_view key) const {
    return sys::TextNumbers::doubleValue(getStringForKey(key));
}

bool TNDataWrapper::getBoolForKey(std::string_view key) const {
    // "YES", "0001" and "1" read as true; "no", "0", "abc" and a missing key read as false.
    return sys::TextNumbers::boolValue(getStringForKey(key));
}

sys::Value TNDataWrapper::getObjectForIndex(std::int64_t index) const {
    const sys::Value* value = valueAtIndex(index);
    return value ? *value : sys::Value();
}

TNDataWrapper TNDataWrapper::getDataWrapperForIndex(std::int64_t index) const {
    // The fallback is an empty array here, where the read by key uses an empty dictionary.
    return wrapperOf(valueAtIndex(index), sys::Value(sys::Array()));
}

std::string TNDataWrapper::getStringForIndex(std::int64_t index) const {
    return stringOf(valueAtIndex(index));
}

std::int64_t TNDataWrapper::getIntegerForIndex(std::int64_t index) const {
    return sys::TextNumbers::integerValue(getStringForIndex(index));
}

long long TNDataWrapper::getLongLongForIndex(std::int64_t index) const {
    return getIntegerForIndex(index);
}

double TNDataWrapper::getFloatForIndex(std::int64_t index) const {
    return sys::TextNumbers::floatValue(getStringForIndex(index));
}

double TNDataWrapper::getDoubleForIndex(std::int64_t index) const {
    return sys::TextNumbers::doubleValue(getStringForIndex(index));
}

bool TNDataWrapper::getBoolForIndex(std::int64_t index) const {
    return sys::TextNumbers::boolValue(getStringForIndex(index));
}

bool TNDataWrapper::setData(sys::Value data, std::string_view key) {
    const auto dictionary = data_.asDictionary();
    // A wrapper without data or around an array has no dictionary and is refused, just like a
    // frozen one.
    if (!dictionary || !dictionary->isMutable()) return false;
    dictionary->set(std::string(key), std::move(data));
    return true;
}

bool TNDataWrapper::removeDataForKey(std::string_view key) {
    const auto dictionary = data_.asDictionary();
    if (!dictionary || !dictionary->isMutable()) return false;
    // Answers false when the key wasn't there, so a second removal of the same key reports no
    // change.
    return dictionary->remove(key);
}

// Can be const and still hand out a changeable array, because the wrapper's constness doesn't
// extend to the shared container. The raw pointer relies on data_ keeping the array alive.
sys::Array* TNDataWrapper::mutableArray() const {
    const auto array = data_.asArray();
    return array && array->isMutable() ? array.get() : nullptr;
}

bool TNDataWrapper::addData(sys::Value data) {
    sys::Array* array = mutableArray();
    if (!array) return false;
    array->push_back(std::move(data));
    return true;
}

bool TNDataWrapper::setData(sys::Value data, std::int64_t index) {
    sys::Array* array = mutableArray();
    // The lookup serves as the bounds check: a null pointer means the index is outside the array.
    if (!array || !valueAtIndex(index)) return false;
    (*array)[static_cast<std::size_t>(index)] = std::move(data);
    return true;
}

bool TNDataWrapper::insertData(sys::Value data, std::int64_t index) {
    sys::Array* array = mutableArray();
    // The index must name an existing element, so [1,2] accepts 0 and 1 but not 2; addData is the
    // way to append.
    if (!array || !valueAtIndex(index)) return false;
    array->insert(static_cast<std::size_t>(index), std::move(data));
    return true;
}

bool TNDataWrapper::removeDataAtIndex(std::int64_t index) {
    sys::Array* array = mutableArray();
    if (!array || !valueAtIndex(index)) return false;
    array->erase(static_cast<std::size_t>(index));
    return true;
}

std::size_t TNDataWrapper::hash() const {
    // Hashing the address matches equality by identity and keeps the hash stable while the
    // contents change.
    if (const auto dictionary = data_.asDictionary()) return std::hash<void*>{}(dictionary.get());
    if (const auto array = data_.asArray()) return std::hash<void*>{}(array.get());
    return std::hash<std::string>{}(data_.description());
}
