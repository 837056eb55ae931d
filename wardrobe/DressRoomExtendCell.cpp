/*
 * Builds a pool cell once and refills it for each item it is given. The init step lays out the
 * card, picture and labels from the frame's width, and the reload step then sets the texts, starts
 * or cancels the picture load, and picks the picture's size and corner from the pool's type. As a
 * cell can be refilled with another pool, the reload overwrites what the previous item left.
 */
#include "wardrobe/DressRoomExtendCell.h"

#include "platform/net/WebImage.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NSString_ImageAdjust.h"
#include "wardrobe/DressRoomModelItem.h"

SYS_REGISTER_CLASS(DressRoomExtendCell, TNCollectionViewCell);

DressRoomExtendCell::DressRoomExtendCell(sys::Rect frame) : TNCollectionViewCell(frame) {}

// The cell as its layout holds it: a light card with the picture in the middle of its upper
// part, the title and the count under it.
void DressRoomExtendCell::afterInit() {
    TNCollectionViewCell::afterInit();
    const double width = frame().width();
    // The card is a square as wide as the cell, and the labels start 5 under it: at 145 by 185 the
    // card ends at 145 and the labels run from 150 to 170.
    auto card = std::make_shared<sys::View>(sys::Rect{0, 0, width, width});
    card->setBackgroundColor(sys::Color::rgb255(0xF3, 0xF3, 0xF3));
    contentView()->addSubview(card);
    photoIV_ =
        std::make_shared<sys::ImageView>(sys::Rect{(width - 80) / 2, (width - 80) / 2, 80, 80});
    photoIV_->setContentMode(sys::ContentMode::ScaleAspectFill);
    card->addSubview(photoIV_);
    titleLabel_ = std::make_shared<sys::Label>(sys::Rect{0, width + 5, width - 40, 20});
    titleLabel_->setFont(sys::Font::system(13));
    contentView()->addSubview(titleLabel_);
    countLabel_ = std::make_shared<sys::Label>(sys::Rect{width - 40, width + 5, 40, 20});
    countLabel_->setFont(sys::Font::system(12));
    countLabel_->setTextAlignment(sys::TextAlignment::Right);
    contentView()->addSubview(countLabel_);
}

void DressRoomExtendCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto pool = std::dynamic_pointer_cast<DressRoomModelItem>(item);
    // An item of another class leaves the cell as it was.
    if (!pool) return;
    if (!pool->photo().empty()) {
        sys::setImageWithURL(photoIV_, imageUrlAdjustWithType(pool->photo(), 2),
                             sys::Image::named(kPlaceholderImage));
    } else {
        // A load begun for the previous item could still finish and cover the placeholder, so it
        // is cancelled first.
        sys::cancelCurrentImageLoad(*photoIV_);
        photoIV_->setImage(sys::Image::named(kPlaceholderImage));
    }
    titleLabel_->setText(pool->title());
    countLabel_->setText(pool->count());

    double side = 0;
    double radius = 0;
    switch (pool->type()) {
        case DressRoomItemTypeShop:
            side = 64;
            radius = 32;
            break;
        case DressRoomItemTypeCollection:
            side = 64;
            break;
        case DressRoomItemTypeNinePosts:
        case DressRoomItemTypeOmnibus:
            side = 80;
            break;
        default:
            return;
    }
    const auto parent = photoIV_->superview();
    const sys::Rect area = parent ? parent->bounds() : contentView()->bounds();
    // Centres the picture in its card: a side of 64 in a card 145 wide starts at 40.5.
    photoIV_->setFrame(
        {area.x() + (area.width() - side) / 2, area.y() + (area.height() - side) / 2, side, side});
    // A radius of 32 is half of the side of 64, which makes the shop's picture a circle. The other
    // types write 0, which undoes the circle in a cell that showed a shop before.
    photoIV_->layer().cornerRadius = radius;
    photoIV_->setClipsToBounds(radius > 0);
}
