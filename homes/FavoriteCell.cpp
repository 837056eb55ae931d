/*
 * Lays out a grid cell for a liked scene and fills it from the model item the grid hands over. The
 * subviews are built once in the constructor and placed again from the current bounds on each
 * layout, while a reload changes just the picture and the text.
 */
#include "homes/FavoriteCell.h"

#include <algorithm>

#include "homes/FavoriteItem.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

constexpr double kFavoriteInset = 5;
constexpr double kFavoriteLine = 3;
// The grid's item size.
constexpr sys::Size kFavoriteCellSize{96, 215};

// The flag exists for its initialiser, which registers the class by name at start-up.
[[maybe_unused]] const bool registeredFavoriteCell =
    sys::ClassRegistry::registerClass("FavoriteCell", "TNCollectionViewCell", [] {
        return std::static_pointer_cast<sys::Object>(sys::Object::make<FavoriteCell>(
            sys::Rect{0, 0, kFavoriteCellSize.width, kFavoriteCellSize.height}));
    });

}  // namespace

FavoriteCell::FavoriteCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    imageView_ = std::make_shared<sys::ImageView>();
    imageView_->setContentMode(sys::ContentMode::ScaleAspectFill);
    // Aspect fill can make the picture larger than its frame, so the overflow has to be cut off.
    imageView_->setClipsToBounds(true);
    contentView()->addSubview(imageView_);
    favoriteIV_ = std::make_shared<sys::ImageView>();
    favoriteIV_->setImage(sys::Image::named("Favorite"));
    contentView()->addSubview(favoriteIV_);
    commentLabel_ = std::make_shared<sys::Label>();
    commentLabel_->setFont(sys::Font::system(12));
    commentLabel_->setNumberOfLines(0);
    commentLabel_->setBackgroundColor(sys::Color::clear());
    contentView()->addSubview(commentLabel_);
    bottomLine_ = std::make_shared<sys::View>();
    bottomLine_->setBackgroundColor(sys::Color::black());
    contentView()->addSubview(bottomLine_);
    // Gives the subviews their frames at once, before any layout pass.
    layoutSubviews();
}

void FavoriteCell::layoutSubviews() {
    TNCollectionViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    imageView_->setFrame({0, kImageTop, w, kImageHeight});
    const sys::Rect picture = imageView_->frame();
    // Without an image the mark shrinks to nothing instead of failing on a null pointer.
    const sys::Size mark = favoriteIV_->image() ? favoriteIV_->image()->size() : sys::Size{0, 0};
    favoriteIV_->setFrame({picture.maxX() - kFavoriteInset - mark.width,
                           picture.maxY() - kFavoriteInset - mark.height, mark.width, mark.height});
    const double commentTop = picture.maxY() + kFavoriteInset;
    // In a 96 by 215 cell the picture ends at 150, so the comment runs from 155 to 210 and clears
    // the line, which starts at 212. A cell too short for it gets a height of 0, not a negative
    // one.
    commentLabel_->setFrame({0, commentTop, w, std::max(0.0, h - picture.maxY() - 10)});
    bottomLine_->setFrame({0, h - kFavoriteLine, w, kFavoriteLine});
}

void FavoriteCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto scene = std::dynamic_pointer_cast<FavoriteItem>(item);
    // An item of another type leaves the cell as it was.
    if (!scene) return;
    sys::setImageWithURL(imageView_, imageUrlAdjustWithType(scene->imgUrl(), 4), nullptr);
    commentLabel_->setText(scene->comment());
}
