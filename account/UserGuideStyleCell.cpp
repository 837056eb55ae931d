/*
 * Builds and fills one tile of the style grid. The constructor creates the three subviews once;
 * onReloadData then refills them for whichever item the tile shows. The picture and name follow
 * onReloadData's argument while the check mark follows modelItem(), so the base must already hold
 * the same item when onReloadData runs.
 */
#include "account/UserGuideStyleCell.h"

#include "goods/catalogue/StyleModelItem.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(UserGuideStyleCell, TNCollectionViewCell);

UserGuideStyleCell::UserGuideStyleCell() : TNCollectionViewCell(sys::Rect{0, 0, kWidth, kHeight}) {
    initializeView();
}

void UserGuideStyleCell::initializeView() {
    profileView_ = std::make_shared<sys::ImageView>(sys::Rect{0, 0, 95, 140});
    profileView_->setBackgroundColor(sys::Color::rgb255(197, 197, 197));
    profileView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    profileView_->setClipsToBounds(true);
    contentView()->addSubview(profileView_);

    selectView_ = std::make_shared<sys::ImageView>(sys::Image::named("PairUnCheckMark"));
    const sys::Size mark = selectView_->bounds().size;
    const sys::Rect picture = profileView_->frame();
    // Half the mark's size in from the picture's right and bottom edges: a 20 by 20 mark on the 95
    // by 140 picture is centred at (85, 130).
    selectView_->setCenter({picture.maxX() - mark.width / 2, picture.maxY() - mark.height / 2});
    contentView()->addSubview(selectView_);

    nameLabel_ = std::make_shared<sys::Label>(sys::Rect{0, 145, 95, 23});
    nameLabel_->setTextColor(sys::Color::whiteColor());
    nameLabel_->setFont(sys::Font::boldSystem(16));
    nameLabel_->setTextAlignment(sys::TextAlignment::Center);
    nameLabel_->setBackgroundColor(sys::Color::black());
    contentView()->addSubview(nameLabel_);
}

void UserGuideStyleCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto style = std::dynamic_pointer_cast<StyleModelItem>(item);
    // A reused tile may still be loading its former style's picture, which would land on the new
    // style if not cancelled first.
    sys::cancelCurrentImageLoad(*profileView_);
    profileView_->setImage(nullptr);
    if (style && !style->photo().empty()) sys::setImageWithURL(profileView_, style->photo());
    nameLabel_->setText(style ? style->name() : "");
    refreshSelectedView();
}

void UserGuideStyleCell::refreshSelectedView() {
    const auto style = std::dynamic_pointer_cast<StyleModelItem>(modelItem());
    selectView_->setImage(
        sys::Image::named(style && style->isSelected() ? "PairCheckMark" : "PairUnCheckMark"));
}
