#pragma once

#include <cstdint>
#include <string>

#include "ui/SelModelItem.h"

// One style ("范儿") of the service's style list, set by key from the list's objects.
class StyleModelItem : public SelModelItem {
public:
    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // The picture's URL.
    const std::string& photo() const { return photo_; }
    void setPhoto(std::string photo) { photo_ = std::move(photo); }
    // The place in the list, counted from 1.
    std::int64_t serialNum() const { return serialNum_; }
    void setSerialNum(std::int64_t serialNum) { serialNum_ = serialNum; }
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected) { isSelected_ = selected; }

    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    std::string id_;
    std::string name_;
    std::string photo_;
    std::int64_t serialNum_ = 0;
    bool isSelected_ = false;
};
