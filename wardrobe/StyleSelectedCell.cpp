/*
 * Lays out a style's picture, name and check mark once from the cell's width, then fills them in
 * whenever a style is set.
 */
#include "wardrobe/StyleSelectedCell.h"

#include "goods/catalogue/StyleModelItem.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

StyleSelectedCell::StyleSelectedCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    const double width = frame.width();
    // The picture is a square of at most 80 points: a 93-point cell has room for 83, so 80 is
    // used, starting at x = 6.5.
    const double side = std::min(width - 10, 80.0);
    photoIV_ = std::make_shared<sys::ImageView>(sys::Rect{(width - side) / 2, 4, side, side});
    photoIV_->setContentMode(sys::ContentMode::ScaleAspectFill);
    photoIV_->setClipsToBounds(true);
    photoIV_->setBackgroundColor(sys::Color::rgb255(0xF3, 0xF3, 0xF3));
    contentView()->addSubview(photoIV_);
    titleLabel_ = std::make_shared<sys::Label>(sys::Rect{0, side + 8, width, 20});
    titleLabel_->setFont(sys::Font::system(13));
    titleLabel_->setTextAlignment(sys::TextAlignment::Center);
    contentView()->addSubview(titleLabel_);
    // Added after the picture so that it lies on top, 2 points inside its lower right corner.
    selIV_ =
        std::make_shared<sys::ImageView>(sys::Rect{(width + side) / 2 - 20, side - 16, 18, 18});
    contentView()->addSubview(selIV_);
}

void StyleSelectedCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto style = std::dynamic_pointer_cast<StyleModelItem>(item);
    // An item of another type leaves the cell's content as it was.
    if (!style) return;
    sys::setImageWithURL(photoIV_, style->photo(), nullptr);
    titleLabel_->setText(style->name());
    selIV_->setImage(sys::Image::named(style->isSel() ? kCheckedImage : kUncheckedImage));
}
