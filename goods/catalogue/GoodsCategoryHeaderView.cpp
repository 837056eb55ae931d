/*
 * Gives the reusable band its white background; it adds no subviews itself.
 */
#include "goods/catalogue/GoodsCategoryHeaderView.h"

#include "platform/uikit/Color.h"

GoodsCategoryHeaderView::GoodsCategoryHeaderView(sys::Rect frame)
    : sys::CollectionReusableView(frame) {
    setBackgroundColor(sys::Color::whiteColor());
}
