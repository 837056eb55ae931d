#include "platform/uikit/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/TextLayout.h"

namespace sys {

TextField::TextField() = default;

TextField::TextField(Rect frame) : Control(frame) {}

void TextField::setText(std::string text) {
    text_ = std::move(text);
    selection_ = {TextRange::utf16Length(text_), 0};
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    attributedPlaceholder_.reset();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    placeholder_ = placeholder ? placeholder->string() : std::string();
    attributedPlaceholder_ = std::move(placeholder);
}

void TextField::installSideView(ViewPtr& slot, ViewPtr view) {
    if (slot && slot != view) slot->removeFromSuperview();
    slot = std::move(view);
    if (slot) addSubview(slot);
    setNeedsLayout();
}

void TextField::setLeftView(ViewPtr view) {
    installSideView(leftView_, std::move(view));
}

void TextField::setRightView(ViewPtr view) {
    installSideView(rightView_, std::move(view));
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    setNeedsLayout();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    setNeedsLayout();
}

bool TextField::shows(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never:
            return false;
        case TextFieldViewMode::WhileEditing:
            return editing_;
        case TextFieldViewMode::UnlessEditing:
            return !editing_;
        case TextFieldViewMode::Always:
            return true;
    }
    return false;
}

bool TextField::isLeftViewShown() const {
    return leftView_ && shows(leftViewMode_);
}

bool TextField::isRightViewShown() const {
    return rightView_ && shows(rightViewMode_);
}

bool TextField::isClearButtonShown() const {
    return !text_.empty() && shows(clearButtonMode_);
}

void TextField::setSelectedRange(TextRange range) {
    const std::size_t length = TextRange::utf16Length(text_);
    const std::size_t begin = std::min(range.location, length);
    selection_ = {begin, std::min(range.end(), length) - begin};
}

bool TextField::canBecomeFirstResponder() const {
    return isEnabled() && isUserInteractionEnabled();
}

bool TextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    return Control::becomeFirstResponder();
}

// Editing begins before the keyboard comes up, as on the platform.
void TextField::didBecomeFirstResponder() {
    editing_ = true;
    selection_ = {TextRange::utf16Length(text_), 0};
    setNeedsLayout();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (auto d = delegate(); !isForcingResign() && d && !d->textFieldShouldEndEditing(*this))
        return false;
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    editing_ = false;
    setNeedsLayout();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::EditingDidEnd);
}

bool TextField::ensureEditing() {
    return editing_ || becomeFirstResponder();
}

bool TextField::applyChange(TextRange range, std::string_view replacement) {
    const std::size_t length = TextRange::utf16Length(text_);
    const std::size_t begin = std::min(range.location, length);
    const TextRange clamped{begin, std::min(range.end(), length) - begin};
    const std::string replacementText(replacement);
    if (auto d = delegate();
        d && !d->textFieldShouldChangeCharactersInRange(*this, clamped, replacementText))
        return false;
    text_ = TextRange::replace(text_, clamped, replacementText);
    selection_ = {clamped.location + TextRange::utf16Length(replacementText), 0};
    sendActions(ControlEvent::EditingChanged);
    return true;
}

bool TextField::insertText(std::string_view text) {
    if (text == "\n") return pressReturn();
    if (!ensureEditing()) return false;
    return applyChange(selection_, text);
}

bool TextField::deleteBackward() {
    if (!ensureEditing()) return false;
    if (selection_.length > 0) return applyChange(selection_, "");
    if (selection_.location == 0) return false;
    // The character before the caret: two units for a character outside the basic plane.
    const std::string before = TextRange::substring(text_, {0, selection_.location});
    const std::u32string codePoints = TextLayout::decodeUtf8(before);
    const std::size_t units = !codePoints.empty() && codePoints.back() > 0xFFFF ? 2 : 1;
    return applyChange({selection_.location - std::min(units, selection_.location), units}, "");
}

bool TextField::replace(TextRange range, std::string_view replacement) {
    if (!ensureEditing()) return false;
    return applyChange(range, replacement);
}

bool TextField::pressReturn() {
    auto d = delegate();
    const bool allowed = !d || d->textFieldShouldReturn(*this);
    if (allowed) sendActions(ControlEvent::EditingDidEndOnExit);
    return allowed;
}

bool TextField::clear() {
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
    text_.clear();
    selection_ = {};
    sendActions(ControlEvent::EditingChanged);
    return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches) {
    Control::touchesEnded(touches);
    if (!isEnabled() || touches.empty()) return;
    if (bounds().contains(touches.front().locationInView(this))) becomeFirstResponder();
}

Size TextField::sizeThatFits(Size size) const {
    (void)size;
    const std::string& shown = text_.empty() ? placeholder_ : text_;
    Size fit = Font::measure(shown, font_);
    fit.height = std::max(fit.height, font_.lineHeight());
    if (isLeftViewShown()) fit.width += leftView_->frame().width();
    if (isRightViewShown()) fit.width += rightView_->frame().width();
    return {std::ceil(fit.width), std::ceil(fit.height)};
}

void TextField::layoutSubviews() {
    const Rect b = bounds();
    if (leftView_) {
        const Rect f = leftView_->frame();
        leftView_->setFrame({0, (b.height() - f.height()) / 2, f.width(), f.height()});
        leftView_->setHidden(!isLeftViewShown());
    }
    if (rightView_) {
        const Rect f = rightView_->frame();
        rightView_->setFrame(
            {b.width() - f.width(), (b.height() - f.height()) / 2, f.width(), f.height()});
        rightView_->setHidden(!isRightViewShown());
    }
}

std::string TextField::displayText() const {
    if (!secure_) return text_;
    std::string dots;
    for (std::size_t i = 0, n = TextLayout::decodeUtf8(text_).size(); i < n; ++i) dots += "\u2022";
    return dots;
}

std::string TextField::describeExtra() const {
    std::string out = Control::describeExtra();
    if (!placeholder_.empty())
        out += (out.empty() ? "" : " ") + ("placeholder=\"" + placeholder_ + "\"");
    if (editing_) out += out.empty() ? "editing" : " editing";
    return out;
}

}  // namespace sys
