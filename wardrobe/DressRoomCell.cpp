/*
 * Draws one fitting room in a grid cell and passes its taps on. The subviews are built once in
 * afterInit, and onReloadData then refills them for each item the cell is given, so a reused cell
 * must shed what belonged to its former item. Taps on the picture and the delete button come back
 * through handlers to the delegate, which is held weakly and may be absent.
 */
#include "wardrobe/DressRoomCell.h"

#include "platform/net/WebImage.h"
#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "ui/NSString_ImageAdjust.h"
#include "wardrobe/DressRoomModelItem.h"

SYS_REGISTER_CLASS(DressRoomCell, TNCollectionViewCell);

DressRoomCell::DressRoomCell(sys::Rect frame) : TNCollectionViewCell(frame) {}

// The cell as its layout holds it: a square picture, the name and the count under it, the
// unread mark and the delete button at the picture's top corners.
void DressRoomCell::afterInit() {
    TNCollectionViewCell::afterInit();
    // The layout follows from the width: at 145 the picture is 145 x 145, the name starts at y 150
    // and is 105 wide, and the count takes the last 40 points.
    const double width = frame().width();
    photoIV_ = std::make_shared<sys::ImageView>(sys::Rect{0, 0, width, width});
    photoIV_->setContentMode(sys::ContentMode::ScaleAspectFill);
    photoIV_->setClipsToBounds(true);
    photoIV_->setUserInteractionEnabled(true);
    // The cell owns the picture, which holds the recogniser and its handler; a strong pointer to
    // the cell in there would close a cycle and keep it alive.
    photoIV_->addGestureRecognizer(std::make_shared<sys::TapGestureRecognizer>(
        [weakSelf = weak_from_this()](sys::GestureRecognizer& recognizer) {
            if (const auto self = std::static_pointer_cast<DressRoomCell>(weakSelf.lock()))
                self->onClickEditPhoto(recognizer);
        }));
    contentView()->addSubview(photoIV_);
    titleLabel_ = std::make_shared<sys::Label>(sys::Rect{0, width + 5, width - 40, 20});
    titleLabel_->setFont(sys::Font::system(13));
    contentView()->addSubview(titleLabel_);
    countLabel_ = std::make_shared<sys::Label>(sys::Rect{width - 40, width + 5, 40, 20});
    countLabel_->setTextAlignment(sys::TextAlignment::Right);
    contentView()->addSubview(countLabel_);
    unreadIV_ = std::make_shared<sys::ImageView>(sys::Rect{4, 4, 10, 10});
    unreadIV_->setImage(sys::Image::named(kUnreadImage));
    unreadIV_->setHidden(true);
    contentView()->addSubview(unreadIV_);
    delButton_ = std::make_shared<sys::Button>(sys::Rect{width - 30, 0, 30, 30});
    delButton_->setImage(sys::Image::named(kDeleteImage), sys::ControlState::Normal);
    delButton_->addTarget(
        weak_from_this(), sys::ControlEvent::TouchUpInside,
        [weakSelf = weak_from_this()](sys::Control&) {
            if (const auto self = std::static_pointer_cast<DressRoomCell>(weakSelf.lock()))
                self->onClickDel();
        });
    // Hidden until setDelButtonHidden(false); reloading an item leaves this state alone.
    delButton_->setHidden(true);
    contentView()->addSubview(delButton_);
}

void DressRoomCell::setDelButtonHidden(bool hidden) {
    delButton_->setHidden(hidden);
}

void DressRoomCell::onClickEditPhoto(sys::GestureRecognizer& recognizer) {
    if (recognizer.state() != sys::GestureRecognizerState::Ended) return;
    if (const auto delegate = delegate_.lock()) delegate->dressRoomCellEditPhoto(*this);
}

void DressRoomCell::onClickDel() {
    if (const auto delegate = delegate_.lock()) delegate->dressRoomCellDelete(*this);
}

void DressRoomCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto room = std::dynamic_pointer_cast<DressRoomModelItem>(item);
    // An item of another type leaves the cell as it was.
    if (!room) return;
    if (!room->photo().empty()) {
        sys::setImageWithURL(photoIV_, imageUrlAdjustWithType(room->photo(), 2),
                             sys::Image::named(kPlaceholderImage));
    } else {
        // A download for the former item may still be running; it is ended first so that it cannot
        // replace the local picture set next.
        sys::cancelCurrentImageLoad(*photoIV_);
        photoIV_->setImage(
            sys::Image::named(room->canEdit() ? kAddPictureImage : kPlaceholderImage));
    }
    titleLabel_->setText(room->title());
    if (!room->count().empty()) {
        // A count of "12" reads "12件", the digits at size 14 and the unit at size 10.
        sys::AttributedString count(room->count(), sys::Font::boldSystem(14));
        count.append(sys::AttributedString("件", sys::Font::boldSystem(10)));
        countLabel_->setAttributedText(count);
    }
    unreadIV_->setHidden(room->status() != 1);
}
