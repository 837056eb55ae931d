#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/TNModelItem.h"
#include "wardrobe/DressRoomItemType.h"

// One entry of the goddess's fitting-room lists: a room (or, in the fans list, a fan's room)
// or one of the pools of goods the picking hub offers. Filled by key from one reply object;
// the creators set `type` and `canEdit` themselves.
class DressRoomModelItem : public TNModelItem {
public:
    const std::string& id() const { return id_; }
    const std::string& title() const { return title_; }
    // The picture's URL; may be empty.
    const std::string& photo() const { return photo_; }
    // The number of goods as the service sends it.
    const std::string& count() const { return count_; }
    // 1: news the goddess has not opened yet.
    std::int64_t status() const { return status_; }
    void setStatus(std::int64_t status) { status_ = status; }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t type) { type_ = type; }
    // One of her own rooms, whose picture she may set.
    bool canEdit() const { return canEdit_; }
    void setCanEdit(bool canEdit) { canEdit_ = canEdit; }

    // "id", "title", "photo", "count" (a number reads as its decimal text), "status" (1 only
    // for the text "1"), "type" and "canEdit"; other keys are ignored.
    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    std::string id_;
    std::string title_;
    std::string photo_;
    std::string count_;
    std::int64_t status_ = 0;
    std::int64_t type_ = 0;
    bool canEdit_ = false;
};
