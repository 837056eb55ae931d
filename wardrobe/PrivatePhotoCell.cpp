/*
 * Lays out one album tile and refills it for each entry it is given. afterInit() builds the
 * subviews once; setValueForCell() then sets picture, date and button visibility, and has to undo
 * what a previous entry left behind. A press on the button goes through edit(), which deletes
 * nothing itself but posts a notification for the panel to act on.
 */
#include "wardrobe/PrivatePhotoCell.h"

#include "account/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NSString_ImageAdjust.h"
#include "wardrobe/PrivatePhotoModel.h"
#include "wardrobe/WardrobeNotifications.h"

PrivatePhotoCell::PrivatePhotoCell(sys::Rect frame) : sys::CollectionViewCell(frame) {}

void PrivatePhotoCell::afterInit() {
    sys::CollectionViewCell::afterInit();
    const double width = frame().width();
    // In a cell 210 high the photo fills 0 to 180 and the date 184 to 204.
    photoIV_ = std::make_shared<sys::ImageView>(sys::Rect{0, 0, width, frame().height() - 30});
    photoIV_->setContentMode(sys::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture of another shape spill over its frame; clipping keeps it off the
    // date.
    photoIV_->setClipsToBounds(true);
    contentView()->addSubview(photoIV_);
    dateLabel_ = std::make_shared<sys::Label>(sys::Rect{0, frame().height() - 26, width, 20});
    dateLabel_->setFont(sys::Font::system(12));
    dateLabel_->setTextColor(sys::Color::rgb255(0x99, 0x99, 0x99));
    dateLabel_->setTextAlignment(sys::TextAlignment::Center);
    contentView()->addSubview(dateLabel_);
    editButton_ = std::make_shared<sys::Button>(sys::Rect{width - 30, 0, 30, 30});
    editButton_->setImage(sys::Image::named(kDeleteImage), sys::ControlState::Normal);
    editButton_->setAccessibilityIdentifier("deletePhoto");
    editButton_->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<PrivatePhotoCell>(weakSelf.lock()))
                self->edit();
        });
    contentView()->addSubview(editButton_);
}

void PrivatePhotoCell::setValueForCell(const std::shared_ptr<PrivatePhotoModel>& model) {
    model_ = model;
    if (!model || model->isAddEntry()) {
        // A load begun for the previous entry could finish later and cover the add picture.
        sys::cancelCurrentImageLoad(*photoIV_);
        photoIV_->setImage(sys::Image::named(kAddImage));
        dateLabel_->setHidden(true);
        editButton_->setHidden(true);
        return;
    }
    // A picture picked in this opening is already in memory, so it wins over the address.
    if (model->photoImage()) {
        sys::cancelCurrentImageLoad(*photoIV_);
        photoIV_->setImage(model->photoImage());
    } else if (!model->photo().empty()) {
        sys::setImageWithURL(photoIV_, imageUrlAdjustWithType(model->photo(), 4),
                             sys::Image::named(kPlaceholderImage));
    } else {
        photoIV_->setImage(sys::Image::named(kPlaceholderImage));
    }
    dateLabel_->setText(model->format_time());
    dateLabel_->setHidden(false);
    // A man's photos carry their delete buttons in and out of the edit state.
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    editButton_->setHidden(!(user && user->gender() == 1));
}

void PrivatePhotoCell::edit() {
    if (!model_ || model_->isAddEntry()) return;
    // The entry itself is sent, not its pid: the panel finds its photo by comparing pointers.
    sys::NotificationCenter::defaultCenter().post(NOTI_DEL_PHOTO, model_);
}
