/*
 * Shows a chip as one label whose colours follow a selected flag, and flips that flag on a tap.
 * Colour changes and selection repaint through refreshLabelState, while font, border and corners
 * are set on the label directly.
 */
#include "ui/FormTextView.h"

#include "platform/uikit/Label.h"

FormTextView::FormTextView(sys::Rect frame) : sys::View(frame) {
    label_ = std::make_shared<sys::Label>(bounds());
    refreshLabel();
    addSubview(label_);
}

void FormTextView::refreshLabel() {
    label_->setTextAlignment(sys::TextAlignment::Center);
    label_->setFont(sys::Font::system(static_cast<double>(fontSize_)));
    label_->layer().borderColor = formColor_;
    label_->layer().borderWidth = 0.5;
    // Without clipping, the label's background could show outside rounded corners.
    label_->setClipsToBounds(true);
    refreshLabelState();
}

void FormTextView::refreshLabelState() {
    label_->setBackgroundColor(isSel_ ? bgSelColor_ : bgNormalColor_);
    label_->setTextColor(isSel_ ? textSelColor_ : textNormalColor_);
}

void FormTextView::setBgNormalColor(sys::Color color) {
    bgNormalColor_ = color;
    refreshLabelState();
}

void FormTextView::setBgSelColor(sys::Color color) {
    bgSelColor_ = color;
    refreshLabelState();
}

void FormTextView::setTextNormalColor(sys::Color color) {
    textNormalColor_ = color;
    refreshLabelState();
}

void FormTextView::setTextSelColor(sys::Color color) {
    textSelColor_ = color;
    refreshLabelState();
}

void FormTextView::setFormColor(sys::Color color) {
    formColor_ = color;
    label_->layer().borderColor = color;
}

void FormTextView::setFontSize(std::int64_t size) {
    fontSize_ = size;
    label_->setFont(sys::Font::system(static_cast<double>(size)));
}

std::string FormTextView::text() const {
    return label_->text();
}

void FormTextView::setText(std::string text) {
    label_->setText(std::move(text));
}

void FormTextView::setCircle(bool circle) {
    circle_ = circle;
    // Taken from the label's height at the time of the call, so size the chip first: 30 high gives
    // 15.
    if (circle) label_->layer().cornerRadius = label_->bounds().height() / 2;
}

void FormTextView::viewIsSelected(bool selected) {
    isSel_ = selected;
    refreshLabelState();
}

void FormTextView::touchesEnded(const std::vector<sys::Touch>& touches) {
    (void)touches;
    // A selected chip that may not be cancelled ignores the tap and reports nothing.
    if (isSel_ && !enableCancle_) return;
    viewIsSelected(!isSel_);
    // Called after the flip, so the block receives the new state.
    if (block_) block_(tagID_, label_->text(), isSel_);
}
