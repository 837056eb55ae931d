/*
 * Builds a removable tag from a label at the left and a mark at the right end, and measures the
 * two together. The label starts with no width: whoever fills the cell sets the text and then
 * widens the label to labelSizeOfWord.
 */
#include "feeds/CircleTagDelCell.h"

#include "feeds/CircleTagCell.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"
#include "ui/UIColor_Extends.h"

CircleTagDelCell::CircleTagDelCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    // 0x99 is 153 of 255, so the fallback of 0.6 is the same grey.
    setBackgroundColor(colorWithHexString("0x999999").value_or(sys::Color::white(0.6)));
    layer().cornerRadius = 10;
    setClipsToBounds(true);

    label_ = std::make_shared<sys::Label>(sys::Rect{0, 0, 0, bounds().height()});
    label_->setAutoresizingMask(sys::AutoresizingFlexibleRightMargin);
    label_->setFont(sys::Font::system(10));
    label_->setTextAlignment(sys::TextAlignment::Center);
    label_->setTextColor(sys::Color::whiteColor());
    label_->setBackgroundColor(sys::Color::clear());
    contentView()->addSubview(label_);

    auto mark = std::make_shared<sys::ImageView>(sys::Rect{});
    mark->setImage(sys::Image::named("del_gray"));
    mark->sizeToFit();
    mark->setBounds({0, 0, kMarkSide, kMarkSide});
    mark->setCenter({bounds().width() - kMarkMargin - kMarkSide / 2, bounds().height() / 2});
    mark->setAutoresizingMask(sys::AutoresizingFlexibleLeftMargin);
    contentView()->addSubview(mark);
}

sys::Size CircleTagDelCell::labelSizeOfWord(std::string_view word) {
    return CircleTagCell::cellSizeOfWord(word);
}

sys::Size CircleTagDelCell::cellSizeOfWord(std::string_view word) {
    const sys::Size label = labelSizeOfWord(word);
    // A 36-point label gives a 51-point cell: the mark spans 36 to 46, with 5 points left at its
    // right.
    return {label.width + kMarkMargin + kMarkSide, label.height};
}
