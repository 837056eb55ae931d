/*
 * Lays out the footer's text and arrow once, in the constructor, and passes a finished touch
 * anywhere on the footer to the delegate.
 */
#include "goods/catalogue/GoodsFilterFooterMoreView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

GoodsFilterFooterMoreView::GoodsFilterFooterMoreView(sys::Rect frame)
    : sys::CollectionReusableView(frame) {
    setBackgroundColor(sys::Color::whiteColor());
    label_ = std::make_shared<sys::Label>();
    label_->setFont(sys::Font::system(12));
    label_->setText(kMoreText);
    // The label needs its size before it is centred, and the arrow is then placed from the label's
    // right edge, its middle 10 beyond it.
    label_->sizeToFit();
    label_->setCenter({frame.width() / 2, frame.height() / 2});
    addSubview(label_);
    arrow_ = std::make_shared<sys::ImageView>(sys::Image::named("item_arrow_down"));
    arrow_->sizeToFit();
    arrow_->setCenter({label_->frame().maxX() + 10, label_->center().y});
    addSubview(arrow_);
}

void GoodsFilterFooterMoreView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    // Without a living delegate the touch does nothing.
    if (const auto delegate = delegate_.lock()) delegate->goodsFilterFooterMoreViewClick(*this);
}
