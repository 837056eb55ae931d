/*
 * Keeps the background and the corner mark in step with isSelected_, both changed in setSelected.
 * Setting the text resizes the whole option, and the mark is placed again because its position
 * depends on that size. A touch flips the state first and then calls the delegate, which can read
 * the result from isSelected().
 */
#include "goods/catalogue/SingleAttributeView.h"

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/ImageView.h"
#include "platform/uikit/Label.h"

namespace {

const sys::Color kOptionGrey = sys::Color::rgb255(197, 197, 197);
const sys::Color kOptionGreen = sys::Color::rgb255(38, 186, 18);
constexpr double kSideInset = 7;
constexpr double kTopInset = 4;

}  // namespace

SingleAttributeView::SingleAttributeView(sys::Rect frame) : sys::View(frame) {
    setBackgroundColor(kOptionGrey);
    label_ = std::make_shared<sys::Label>();
    label_->setFont(sys::Font::system(10));
    label_->setTextColor(sys::Color::whiteColor());
    addSubview(label_);
    imageView_ = std::make_shared<sys::ImageView>(sys::Image::named(kCornerImage));
    imageView_->setHidden(true);
    addSubview(imageView_);
    placeCornerMark();
}

void SingleAttributeView::setText(const std::string& text) {
    label_->setText(text);
    label_->sizeToFit();
    const sys::Size size = label_->frame().size;
    // The origin is kept and only the size changes. A label of 20 by 12 gives an option of 34 by
    // 20.
    setFrame({frame().x(), frame().y(), size.width + 2 * kSideInset, size.height + 2 * kTopInset});
    label_->setFrame({kSideInset, kTopInset, size.width, size.height});
    placeCornerMark();
}

std::string SingleAttributeView::getText() const {
    return label_->text();
}

// Changes state and look without telling the delegate, so a line can clear an option from inside
// its own tap handler.
void SingleAttributeView::setSelected(bool selected) {
    isSelected_ = selected;
    setBackgroundColor(selected ? kOptionGreen : kOptionGrey);
    imageView_->setHidden(!selected);
}

void SingleAttributeView::placeCornerMark() {
    // Right edge 1 point inside the option's, bottom half its own height above the option's.
    const sys::Size mark = imageView_->frame().size;
    // In an option of 34 by 20, a mark of 8 by 6 lands at x = 34 - 1 - 8 = 25 and y = 20 - 9 = 11,
    // so its bottom is at 17.
    const sys::Rect area = bounds();
    imageView_->setFrame({area.width() - 1 - mark.width, area.height() - mark.height * 1.5,
                          mark.width, mark.height});
}

void SingleAttributeView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    setSelected(!isSelected_);
    if (const auto delegate = delegate_.lock()) delegate->attributeViewSelected(*this);
}
