/*
 * Draws one plain tag and measures the bubble its word needs. Measuring and drawing share one font
 * size, so a cell of the measured size fits its text.
 */
#include "feeds/CircleTagCell.h"

#include "platform/uikit/Label.h"

namespace {

constexpr double kTagFontSize = 10;
constexpr double kSideInset = 8;
constexpr double kTopInset = 4;

}  // namespace

CircleTagCell::CircleTagCell(sys::Rect frame) : TNCollectionViewCell(frame) {
    label_ = std::make_shared<sys::Label>(bounds());
    label_->setBackgroundColor(sys::Color::whiteColor());
    label_->layer().borderWidth = 0.5;
    label_->layer().borderColor = sys::Color::white(0.5);
    label_->layer().cornerRadius = 10;
    label_->setClipsToBounds(true);
    label_->setFont(sys::Font::system(kTagFontSize));
    label_->setTextAlignment(sys::TextAlignment::Center);
    label_->setTextColor(sys::Color::white(0.5));
    contentView()->addSubview(label_);
}

sys::Size CircleTagCell::cellSizeOfWord(std::string_view word) {
    // The 1000-point width limit keeps a short word from wrapping. A text of 20 by 12 gives 36 by
    // 20.
    const sys::Size text = sys::Font::measure(word, sys::Font::system(kTagFontSize), {1000, 10000});
    return {text.width + 2 * kSideInset, text.height + 2 * kTopInset};
}

void CircleTagCell::layoutSubviews() {
    TNCollectionViewCell::layoutSubviews();
    // A reused cell changes size with its word.
    label_->setFrame(bounds());
}
