/*
 * Shows a centred label on white with a down arrow to its right, placed again from the current
 * bounds on each layout pass.
 */
#include "goods/catalogue/GoodsCategoryFooterView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

GoodsCategoryFooterView::GoodsCategoryFooterView(sys::Rect frame)
    : sys::CollectionReusableView(frame) {
    setBackgroundColor(sys::Color::whiteColor());
    moreLabel_ = std::make_shared<sys::Label>();
    moreLabel_->setFont(sys::Font::system(12));
    moreLabel_->setText(kMoreText);
    moreLabel_->sizeToFit();
    addSubview(moreLabel_);
    arrow_ = std::make_shared<sys::ImageView>(sys::Image::named("item_arrow_down"));
    addSubview(arrow_);
    layoutSubviews();
}

void GoodsCategoryFooterView::layoutSubviews() {
    const sys::Rect area = bounds();
    moreLabel_->setCenter({area.width() / 2, area.height() / 2});
    // The arrow hangs on the label's right edge, so the label must be sized and centred first; the
    // arrow's centre sits 10 points past that edge.
    const double labelRight = moreLabel_->frame().maxX();
    arrow_->setCenter({labelRight + 10, area.height() / 2});
}
