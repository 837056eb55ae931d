#include "ui/GlobalConfig.h"

#include <memory>

#include "platform/foundation/UserDefaults.h"

bool GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(const sys::Value& value) {
    return value.isString() && !value.asString().empty();
}

bool GlobalConfig::isKindOfNSArrayClassAndCountGreaterThanZero(const sys::Value& value) {
    return value.isArray() && value.count() > 0;
}

bool GlobalConfig::isKindOfNSDictionaryClassAndCountGreaterThanZero(const sys::Value& value) {
    return value.isDictionary() && value.count() > 0;
}

std::string GlobalConfig::convertToString(const sys::Value& value) {
    return isKindOfNSStringClassAndLenthGreaterThanZero(value) ? value.asString() : std::string();
}

sys::ArrayPtr GlobalConfig::convertToArray(const sys::Value& value) {
    if (isKindOfNSArrayClassAndCountGreaterThanZero(value)) return value.asArray();
    return std::make_shared<sys::Array>();
}

sys::DictionaryPtr GlobalConfig::convertToDictionary(const sys::Value& value) {
    if (isKindOfNSDictionaryClassAndCountGreaterThanZero(value)) return value.asDictionary();
    return std::make_shared<sys::Dictionary>();
}

sys::Value GlobalConfig::convertToNumber(const sys::Value& value) {
    return value.isNumber() ? value : sys::Value(false);
}

void GlobalConfig::saveUserDefaultWithDictionary(const sys::Dictionary& dictionary) {
    sys::UserDefaults& defaults = sys::UserDefaults::standard();
    for (const auto& [key, value] : dictionary) defaults.setObject(value, key);
    defaults.synchronize();
}
