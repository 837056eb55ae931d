/*
 * Fills one entry key by key from loosely typed reply values, turning each into the field's own
 * type.
 */
#include "wardrobe/DressRoomModelItem.h"

#include "ui/GlobalConfig.h"

namespace {

// Numbers take their own route to text, so an id sent as 12 or as "12" ends up the same.
std::string textOf(const sys::Value& value) {
    return value.isNumber() ? value.numberText() : GlobalConfig::convertToString(value);
}

}  // namespace

void DressRoomModelItem::setValueForKey(const sys::Value& value, std::string_view key) {
    if (key == "id") {
        id_ = textOf(value);
    } else if (key == "title") {
        title_ = textOf(value);
    } else if (key == "photo") {
        photo_ = GlobalConfig::convertToString(value);
    } else if (key == "count") {
        count_ = textOf(value);
    } else if (key == "status") {
        status_ = value.isString() && value.asString() == "1" ? 1 : 0;
    } else if (key == "type") {
        // Only a real number counts; the text "2" gives 0, a plain room.
        type_ = value.isNumber() ? value.asInt() : 0;
    } else if (key == "canEdit") {
        canEdit_ = value.isBool() && value.asBool();
    } else {
        TNModelItem::setValueForKey(value, key);
    }
}
