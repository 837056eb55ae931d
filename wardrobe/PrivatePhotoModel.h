#pragma once

#include <string>
#include <string_view>

#include "platform/uikit/Image.h"
#include "ui/BaseModel.h"

// One entry of the private photo album. An entry without a photo id is the add entry.
class PrivatePhotoModel : public BaseModel {
public:
    const std::string& pid() const { return pid_; }
    const std::string& photo() const { return photo_; }
    const std::string& time() const { return time_; }
    const std::string& format_time() const { return format_time_; }
    // The picture picked during this opening; none for the others.
    const sys::ImagePtr& photoImage() const { return photoImage_; }
    void setPhotoImage(sys::ImagePtr image) { photoImage_ = std::move(image); }
    bool isEdit() const { return isEdit_; }
    void setIsEdit(bool isEdit) { isEdit_ = isEdit; }

    bool isAddEntry() const { return pid_.empty(); }

    // "pid", "photo", "time", "format_time": texts only; any other kind leaves the field empty.
    void setValueForKey(const sys::Value& value, std::string_view key) override;

private:
    std::string pid_;
    std::string photo_;
    std::string time_;
    std::string format_time_;
    sys::ImagePtr photoImage_;
    bool isEdit_ = false;
};
