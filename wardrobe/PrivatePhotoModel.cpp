/*
 * Maps a key to its field through a pointer and leaves unknown keys to BaseModel; a numeric "pid"
 * ends up empty, so isAddEntry() holds.
 */
#include "wardrobe/PrivatePhotoModel.h"

void PrivatePhotoModel::setValueForKey(const sys::Value& value, std::string_view key) {
    std::string* field = nullptr;
    if (key == "pid") field = &pid_;
    if (key == "photo") field = &photo_;
    if (key == "time") field = &time_;
    if (key == "format_time") field = &format_time_;
    if (!field) {
        BaseModel::setValueForKey(value, key);
        return;
    }
    *field = value.isString() ? value.asString() : std::string();
}
