/*
 * Keeps a placeholder label in step with a text view and estimates line counts from the number of
 * characters. The setters all end in refreshPlaceHolder, which rewrites the label from the current
 * state, while typed changes reach it through the text-change notification. Lengths are counted in
 * UTF-8 characters, not bytes, so Chinese text is measured and cut correctly.
 */
#include "chat/XHMessageTextView.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Label.h"
#include "ui/GlobalConfig.h"

namespace {

// In UTF-8 the bytes after a character's first have the top bits 10; the mask keeps just those two
// bits.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text) count += isContinuationByte(c) ? 0 : 1;
    return count;
}

// Cuts at the first byte of the character after the last one wanted, so no character is split. For
// "条a" and 1 the cut falls at byte 3, where the "a" starts. A text with no more characters than
// asked for comes back whole.
std::string characterPrefix(const std::string& text, std::size_t characters) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isContinuationByte(text[i])) continue;
        if (seen++ == characters) return text.substr(0, i);
    }
    return text;
}

std::string trimmedWhitespaceAndNewlines(const std::string& text) {
    const char* space = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(space);
    // Text of nothing but white space has no first position to cut from; past this line the search
    // from the end is sure to find one.
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

XHMessageTextView::XHMessageTextView(sys::Rect frame) : sys::TextView(frame) {}

XHMessageTextView::~XHMessageTextView() {
    // The observer was registered under this pointer, which must not stay in the centre once the
    // view is gone.
    sys::NotificationCenter::defaultCenter().removeObserver(this);
}

void XHMessageTextView::afterInit() {
    sys::TextView::afterInit();
    setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    setScrollIndicatorInsets({10, 0, 10, 8});
    setContentInset({});
    setScrollEnabled(true);
    setScrollsToTop(false);
    setUserInteractionEnabled(true);
    // Calls the base setter directly, as there is no label to refresh yet. The font must be set
    // before the label is built, because its line height gives the label's height.
    sys::TextView::setFont(sys::Font::system(16));
    setTextColor(sys::Color::black());
    setBackgroundColor(sys::Color::whiteColor());
    sys::TextView::setTextAlignment(sys::TextAlignment::Left);

    placeHolderLabel_ = sys::View::make<sys::Label>(
        sys::Rect{10, 7, bounds().size.width - 20, font().lineHeight()});
    placeHolderLabel_->setFont(font());
    placeHolderLabel_->setTextColor(placeHolderTextColor_);
    placeHolderLabel_->setLineBreakMode(sys::LineBreakMode::TruncateTail);
    placeHolderLabel_->setAutoresizingMask(sys::AutoresizingFlexibleWidth);
    placeHolderLabel_->setUserInteractionEnabled(false);
    addSubview(placeHolderLabel_);
    refreshPlaceHolder();

    const std::weak_ptr<XHMessageTextView> weakSelf = sys::sharedFrom(this);
    sys::NotificationCenter::defaultCenter().addObserver(
        this, sys::kTextViewTextDidChangeNotification, [weakSelf](const sys::Notification& note) {
            const auto self = weakSelf.lock();
            // Other text views may post the same notification, so only a note about this very view
            // counts.
            if (self && note.object.get() == static_cast<const void*>(self.get())) {
                self->refreshPlaceHolder();
            }
        });
}

void XHMessageTextView::setPlaceHolder(std::optional<std::string> placeHolder) {
    // Compares with the stored, possibly shortened text, so passing the same long placeholder
    // again goes through the cut once more, with the same result.
    if (placeHolder == placeHolder_) return;
    if (placeHolder) {
        // With a limit of 33, a text of 40 characters keeps its first 25, trimmed, plus the three
        // dots; one of exactly 33 stays whole.
        const auto limit = static_cast<std::size_t>(maxCharactersPerLine());
        if (characterCount(*placeHolder) > limit) {
            placeHolder =
                trimmedWhitespaceAndNewlines(characterPrefix(*placeHolder, limit - 8)) + "...";
        }
    }
    placeHolder_ = std::move(placeHolder);
    refreshPlaceHolder();
}

void XHMessageTextView::setPlaceHolderTextColor(sys::Color color) {
    if (color == placeHolderTextColor_) return;
    placeHolderTextColor_ = color;
    refreshPlaceHolder();
}

void XHMessageTextView::setText(std::string text) {
    sys::TextView::setText(std::move(text));
    refreshPlaceHolder();
}

void XHMessageTextView::setFont(sys::Font font) {
    sys::TextView::setFont(font);
    refreshPlaceHolder();
}

void XHMessageTextView::setTextAlignment(sys::TextAlignment alignment) {
    sys::TextView::setTextAlignment(alignment);
    refreshPlaceHolder();
}

std::int64_t XHMessageTextView::numberOfLinesOfText() const {
    return numberOfLinesForMessage(text());
}

std::int64_t XHMessageTextView::maxCharactersPerLine() {
    return GlobalConfig::isIpad() ? 109 : 33;
}

std::int64_t XHMessageTextView::numberOfLinesForMessage(const std::string& text) {
    // An estimate from the count alone: 40 characters at 33 a line give 40 / 33 + 1 = 2, and an
    // empty text gives 1. Line breaks in the text count as ordinary characters.
    return static_cast<std::int64_t>(characterCount(text)) / maxCharactersPerLine() + 1;
}

void XHMessageTextView::refreshPlaceHolder() {
    // The setters can run before afterInit has made the label; what they stored is picked up by
    // the refresh there.
    if (!placeHolderLabel_) return;
    placeHolderLabel_->setText(placeHolder_.value_or(""));
    placeHolderLabel_->setFont(font());
    placeHolderLabel_->setTextColor(placeHolderTextColor_);
    placeHolderLabel_->setTextAlignment(textAlignment());
    placeHolderLabel_->setHidden(!text().empty() || !placeHolder_);
    setNeedsDisplay();
}
