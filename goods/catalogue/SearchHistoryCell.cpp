/*
 * Builds one capsule label that fills the cell and is refitted for each word.
 */
#include "goods/catalogue/SearchHistoryCell.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Label.h"

SearchHistoryCell::SearchHistoryCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    label_ = std::make_shared<sys::Label>(bounds());
    label_->setTextAlignment(sys::TextAlignment::Center);
    label_->setFont(sys::Font::system(12));
    label_->layer().cornerRadius = 12;
    // Without clipping, the grey background would be drawn past the rounded corners.
    label_->setClipsToBounds(true);
    label_->setBackgroundColor(sys::Color::rgb255(135, 135, 135));
    label_->setTextColor(sys::Color::whiteColor());
    contentView()->addSubview(label_);
}

void SearchHistoryCell::setWord(const std::string& word) {
    // A reused cell may have taken another size since its last word, so the label follows the
    // bounds again.
    label_->setFrame(bounds());
    label_->setText(word);
}
