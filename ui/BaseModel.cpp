/*
 * Feeds dictionary entries one at a time through virtual setters, so a subclass sees each key
 * before the base drops it.
 */
#include "ui/BaseModel.h"

void BaseModel::initWithDictionary(const sys::Dictionary& dictionary) {
    for (const auto& [key, value] : dictionary) setValueForKey(value, key);
}

void BaseModel::setValueForKey(const sys::Value& value, std::string_view key) {
    setValueForUndefinedKey(value, key);
}

void BaseModel::setValueForUndefinedKey(const sys::Value&, std::string_view) {}
