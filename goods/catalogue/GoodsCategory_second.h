#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/TNModelItem.h"

// A second-level goods category (a kind of garment), and every category choice handed between
// screens. Filled by key from one object of the service.
class GoodsCategory_second : public TNModelItem {
public:
    const std::string& tid() const { return tid_; }
    void setTid(std::string tid) { tid_ = std::move(tid); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& photo() const { return photo_; }
    void setPhoto(std::string photo) { photo_ = std::move(photo); }
    std::int64_t tag() const { return tag_; }
    bool isSel() const { return isSel_; }
    void setIsSel(bool isSel) { isSel_ = isSel; }

    // "tid", "name", "photo", "tag".
    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    std::string tid_;
    std::string name_;
    std::string photo_;
    std::int64_t tag_ = 0;
    bool isSel_ = false;
};
