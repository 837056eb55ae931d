#pragma once

#include <string>

#include "platform/foundation/Value.h"

// The app-wide conventions every screen and model leans on. Stateless: static functions only.
class GlobalConfig {
public:
    GlobalConfig() = delete;

    // ---- Checks and conversions of untrusted values (from replies, settings and callers).
    // A value of the wrong kind turns into an empty value, never into a failure.

    // True for a text of at least one character.
    static bool isKindOfNSStringClassAndLenthGreaterThanZero(const sys::Value& value);
    // True for an array with at least one element.
    static bool isKindOfNSArrayClassAndCountGreaterThanZero(const sys::Value& value);
    // True for a dictionary with at least one entry.
    static bool isKindOfNSDictionaryClassAndCountGreaterThanZero(const sys::Value& value);

    // The text when it passes the string check, otherwise "" (numbers too give "").
    static std::string convertToString(const sys::Value& value);
    // The very array when it passes the array check, otherwise a new empty array.
    static sys::ArrayPtr convertToArray(const sys::Value& value);
    // The very dictionary when it passes the dictionary check, otherwise a new empty one.
    static sys::DictionaryPtr convertToDictionary(const sys::Value& value);
    // The value when it is a number (booleans included), otherwise the boolean false.
    static sys::Value convertToNumber(const sys::Value& value);

    // ---- Settings.

    // Writes every entry into the standard user defaults, in the dictionary's order, then
    // flushes the store once so the values are on disk when this returns.
    static void saveUserDefaultWithDictionary(const sys::Dictionary& dictionary);

    // ---- Toast, alerts, text measurement, stored-setting reads and first-show flags.

    // ---- Device and version information, system actions, dates, patterns and factories.
};
