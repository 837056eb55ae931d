#pragma once

#include <memory>

#include "platform/uikit/CollectionViewCell.h"

namespace sys {
class Button;
class ImageView;
class Label;
}  // namespace sys
class PrivatePhotoModel;

// One entry of the private photo album: the photo with its date and, for the man in edit
// mode, a delete button; or the add entry's picture.
class PrivatePhotoCell : public sys::CollectionViewCell {
public:
    static constexpr const char* kAddImage = "private_addPhoto";
    static constexpr const char* kPlaceholderImage = "placeHolder_image_01";
    static constexpr const char* kDeleteImage = "del_gray";

    explicit PrivatePhotoCell(sys::Rect frame);

    void setValueForCell(const std::shared_ptr<PrivatePhotoModel>& model);
    // Asks for the deletion of its entry ("NOTI_DEL_PHOTO", the entry as the object).
    void edit();

    const std::shared_ptr<PrivatePhotoModel>& model() const { return model_; }
    const std::shared_ptr<sys::ImageView>& photoIV() const { return photoIV_; }
    const std::shared_ptr<sys::Button>& editButton() const { return editButton_; }
    const std::shared_ptr<sys::Label>& dateLabel() const { return dateLabel_; }

protected:
    void afterInit() override;

private:
    std::shared_ptr<PrivatePhotoModel> model_;
    std::shared_ptr<sys::ImageView> photoIV_;
    std::shared_ptr<sys::Button> editButton_;
    std::shared_ptr<sys::Label> dateLabel_;
};
