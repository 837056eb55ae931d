/*
 * Shows one category as a photo with a centred name below it and an optional check mark over the
 * photo's lower part. The views are built once in the constructor; onReloadData then fills them
 * for each entry and hides the mark, and cellIsSelected may show it again, so it has to be called
 * after the item is set.
 */
#include "goods/catalogue/GoodsCategoryCell.h"

#include "goods/catalogue/GoodsCategory_second.h"
#include "platform/net/WebImage.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Screen.h"
#include "ui/NSString_ImageAdjust.h"

namespace {

const sys::Color kCellLineGrey = sys::Color::rgb255(213, 213, 213);

}  // namespace

GoodsCategoryCell::GoodsCategoryCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    const double width = frame.width();
    const double height = frame.height();
    setBackgroundColor(kCellLineGrey);
    // The white area stops half a point short on the right and at the bottom, so the grey behind
    // it shows through as grid lines.
    bgView_ = std::make_shared<sys::View>(sys::Rect{0, 0, width - 0.5, height - 0.5});
    bgView_->setBackgroundColor(sys::Color::whiteColor());
    contentView()->addSubview(bgView_);

    photoIV_ = std::make_shared<sys::ImageView>(sys::Rect{16, 12, 52, 58});
    photoIV_->setContentMode(sys::ContentMode::ScaleAspectFit);
    contentView()->addSubview(photoIV_);

    const auto mark = sys::Image::named("PairCheckMark");
    selIV_ = std::make_shared<sys::ImageView>(mark);
    if (mark) {
        const sys::Size size = mark->size();
        // Keeps the mark 2 points from the cell's right edge and from the photo's bottom. In a
        // cell 80 wide with a 16 by 16 mark, the centre is (70, 60), since the photo ends at 70.
        selIV_->setCenter(
            {width - size.width / 2 - 2, photoIV_->frame().maxY() - size.height / 2 - 2});
    }
    selIV_->setHidden(true);
    contentView()->addSubview(selIV_);

    nameLabel_ = std::make_shared<sys::Label>(sys::Rect{0, photoIV_->frame().maxY(), width, 20});
    nameLabel_->setTextAlignment(sys::TextAlignment::Center);
    nameLabel_->setFont(sys::Font::system(12));
    contentView()->addSubview(nameLabel_);
}

sys::Size GoodsCategoryCell::cellSize() {
    return {sys::Screen::main().bounds().width() / 4, 96};
}

void GoodsCategoryCell::onReloadData(const std::shared_ptr<TNModelItem>& item) {
    const auto category = std::dynamic_pointer_cast<GoodsCategory_second>(item);
    nameLabel_->setText(category ? category->name() : std::string());
    // A reused cell may still show the previous entry's photo or be loading it. Both are dropped
    // first, so an entry without a photo stays blank and a late image cannot replace the new one.
    photoIV_->setImage(nullptr);
    sys::cancelCurrentImageLoad(*photoIV_);
    if (category && !category->photo().empty()) {
        sys::setImageWithURL(photoIV_, imageUrlAdjustWithType(category->photo(), 2));
    }
    selIV_->setHidden(true);
}

void GoodsCategoryCell::cellIsSelected(bool selected) {
    // The mark needs both the picker's flag and a match; changing the flag alone does not update
    // it until the next call.
    selIV_->setHidden(!(isShowSelStatus_ && selected));
}
