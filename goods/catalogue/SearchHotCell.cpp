/*
 * Recolours and rims the label that the base constructor has built; its font, shape and setWord
 * stay shared.
 */
#include "goods/catalogue/SearchHotCell.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Label.h"

SearchHotCell::SearchHotCell(sys::Rect frame) : SearchHistoryCell(frame) {
    label_->setBackgroundColor(sys::Color::whiteColor());
    label_->setTextColor(sys::Color::black());
    label_->layer().borderWidth = 1;
    label_->layer().borderColor = sys::Color::black();
}
