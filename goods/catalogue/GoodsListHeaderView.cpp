/*
 * Shows one small pink label on light grey, starting 10 points from the left and ending at the
 * right edge; the owner sets its text through label().
 */
#include "goods/catalogue/GoodsListHeaderView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

GoodsListHeaderView::GoodsListHeaderView(sys::Rect frame) : sys::CollectionReusableView(frame) {
    setBackgroundColor(sys::Color::rgb255(244, 244, 244));
    label_ = std::make_shared<sys::Label>(sys::Rect{10, 0, frame.width() - 10, frame.height()});
    label_->setBackgroundColor(sys::Color::clear());
    label_->setTextColor(sys::Color::rgb255(255, 100, 165));
    label_->setFont(sys::Font::system(10));
    addSubview(label_);
}
