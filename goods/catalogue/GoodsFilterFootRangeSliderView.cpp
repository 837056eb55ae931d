/*
 * Builds the price footer with its caption at the left; the price controls are added to the same
 * container from outside.
 */
#include "goods/catalogue/GoodsFilterFootRangeSliderView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

GoodsFilterFootRangeSliderView::GoodsFilterFootRangeSliderView(sys::Rect frame)
    : sys::CollectionReusableView(frame) {
    footView_ = std::make_shared<sys::View>(bounds());
    footView_->setBackgroundColor(sys::Color::whiteColor());
    // The container starts at the footer's initial bounds and follows any later resize, while the
    // caption keeps its place.
    footView_->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                   sys::AutoresizingFlexibleHeight);
    auto title = std::make_shared<sys::Label>(sys::Rect{10, 10, 40, 20});
    title->setFont(sys::Font::system(13));
    title->setText("价格：");
    footView_->addSubview(title);
    addSubview(footView_);
}
