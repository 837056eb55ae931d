/*
 * Lays the section title along the bottom 15 points of the header, so at a height of 28 it covers
 * 13 to 28.
 */
#include "goods/catalogue/SearchHeaderView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

SearchHeaderView::SearchHeaderView(sys::Rect frame) : sys::CollectionReusableView(frame) {
    setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    label_ = std::make_shared<sys::Label>(sys::Rect{15, frame.height() - 15, frame.width(), 15});
    label_->setTextColor(sys::Color::black());
    label_->setFont(sys::Font::system(14));
    addSubview(label_);
}
