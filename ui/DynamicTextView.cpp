/*
 * Draws text in a label centred in a box that setText sizes to fit. Font size, maximum size,
 * insets and the circle flag are stored first and read by setText, so they should be set before
 * it. The label's background is clear, which lets the box's own colour show through.
 */
#include "ui/DynamicTextView.h"

#include "platform/uikit/Label.h"
#include "ui/UIView_Frame.h"

DynamicTextView::DynamicTextView(sys::Rect frame) : sys::View(frame) {
    setupView();
}

void DynamicTextView::setupView() {
    setBackgroundColor(sys::Color::clear());
    contentLabel_ = std::make_shared<sys::Label>(sys::Rect{});
    // Zero means no line limit, so long text can wrap.
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setBackgroundColor(sys::Color::clear());
    contentLabel_->setFont(sys::Font::system(static_cast<double>(fontSize_)));
    addSubview(contentLabel_);
}

sys::Size DynamicTextView::cellSizeOfWord(const std::string& word, std::int64_t fontSize,
                                          sys::Size maxSize) {
    return sys::Font::measure(word, sys::Font::system(static_cast<double>(fontSize)), maxSize);
}

void DynamicTextView::setText(const std::string& text) {
    contentLabel_->setText(text);
    const double sideInset = insetEdge_.left;
    const double topInset = insetEdge_.top;
    // The insets come off the maximum before measuring, so the finished box, insets included,
    // stays within it: a maximum width of 90 with a left inset of 15 leaves 60 for text.
    const sys::Size measured = cellSizeOfWord(
        text, fontSize_, {maxSize_.width - 2 * sideInset, maxSize_.height - 2 * topInset});
    ::setWidth(*this, measured.width + 2 * sideInset);
    ::setHeight(*this, measured.height + 2 * topInset);
    ::setSize(*contentLabel_, measured);
    // The centre depends on the box's bounds, so the box must already have its new size.
    contentLabel_->setCenter({bounds().width() / 2, bounds().height() / 2});
    if (circle_) {
        // Half the new height makes the ends semicircles.
        layer().cornerRadius = bounds().height() / 2;
        setClipsToBounds(true);
    }
}

void DynamicTextView::setTextColor(sys::Color color) {
    contentLabel_->setTextColor(color);
}

void DynamicTextView::setBgColor(sys::Color color) {
    setBackgroundColor(color);
}

void DynamicTextView::setFormColor(std::optional<sys::Color> color) {
    if (!color) return;
    layer().borderWidth = 0.5;
    layer().borderColor = *color;
}

void DynamicTextView::setFontSize(std::int64_t size) {
    fontSize_ = size;
    contentLabel_->setFont(sys::Font::system(static_cast<double>(size)));
}
