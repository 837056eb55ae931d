#pragma once

#include <cstdint>
#include <string>

#include "ui/SelModelItem.h"

// A generic item of an id, a name and a photo (fast replies, payment methods, category chips).
class CommonModelItem : public SelModelItem {
public:
    const std::string& id() const { return id_; }
    void setId(std::string id) { id_ = std::move(id); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // An image URL, or an image name for items built in code.
    const std::string& photo() const { return photo_; }
    void setPhoto(std::string photo) { photo_ = std::move(photo); }
    std::int64_t serialNum() const { return serialNum_; }
    void setSerialNum(std::int64_t serialNum) { serialNum_ = serialNum; }
    const std::string& content() const { return content_; }
    void setContent(std::string content) { content_ = std::move(content); }

    // Reads "id", "name" and "photo".
    void parseData(const TNDataWrapper& data) override;
    void setValueForKey(const sys::Value& value, std::string_view key) override;

    // The same item when `other` is a CommonModelItem with the same id or the same name.
    // An empty id or name identifies nothing, so it never makes two items equal.
    bool isEqual(const sys::Object& other) const;

private:
    std::string id_;
    std::string name_;
    std::string photo_;
    std::int64_t serialNum_ = 0;
    std::string content_;
};
