/*
 * Each conversion first asks whether the value is a string: a text is returned or parsed by
 * TextNumbers, and everything else goes to Value's own accessor, which settles what null, arrays
 * and dictionaries give.
 */
#include "platform/uikit/KeyValueCoding.h"

#include "platform/foundation/TextNumbers.h"

namespace sys {

std::string KeyValueCoding::stringValue(const Value& value) {
    if (value.isString()) return value.asString();
    return value.numberText();
}

std::int64_t KeyValueCoding::integerValue(const Value& value) {
    if (value.isString()) return TextNumbers::integerValue(value.asString());
    return value.asInt();
}

double KeyValueCoding::doubleValue(const Value& value) {
    if (value.isString()) return TextNumbers::doubleValue(value.asString());
    return value.asDouble();
}

bool KeyValueCoding::boolValue(const Value& value) {
    if (value.isString()) return TextNumbers::boolValue(value.asString());
    return value.asBool();
}

}  // namespace sys
