/*
 * Edits the text held by input_ and asks the delegate before editing starts or ends and before
 * typed text changes. insertText(), deleteBackward() and replace() first make sure the field is
 * being edited and then meet in applyChange(), which filters, asks, changes and reports in that
 * order. The side views are subviews that layoutSubviews() places and hides, so whatever affects
 * them must request a layout.
 */
#include "platform/uikit/TextField.h"

#include <algorithm>
#include <cmath>

#include "platform/uikit/Keyboard.h"
#include "platform/uikit/TextLayout.h"

namespace sys {

TextField::TextField() = default;

TextField::TextField(Rect frame) : Control(frame) {}

// Unlike typed changes, this asks no delegate and sends no EditingChanged.
void TextField::setText(std::string text) {
    input_.setText(std::move(text));
}

void TextField::setPlaceholder(std::string placeholder) {
    placeholder_ = std::move(placeholder);
    // The attributed placeholder is dropped so that it cannot disagree with the new plain one.
    attributedPlaceholder_.reset();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    // The characters are copied before the move below empties the argument. Sizing and
    // describeExtra() read only this plain copy.
    placeholder_ = placeholder ? placeholder->string() : std::string();
    attributedPlaceholder_ = std::move(placeholder);
}

void TextField::installSideView(ViewPtr& slot, ViewPtr view) {
    // Setting the same view again does not remove it first. A null `view` just clears the slot.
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
            return isEditing();
        case TextFieldViewMode::UnlessEditing:
            return !isEditing();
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
    return !text().empty() && shows(clearButtonMode_);
}

void TextField::setSelectedRange(TextRange range) {
    input_.setSelectedRange(range);
}

bool TextField::canBecomeFirstResponder() const {
    return isEnabled() && isUserInteractionEnabled();
}

bool TextField::becomeFirstResponder() {
    // A field that already has the focus reports success without asking the delegate again.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    return Control::becomeFirstResponder();
}

// Editing begins before the keyboard comes up, as on the platform.
void TextField::didBecomeFirstResponder() {
    // input_ starts editing before the delegate and the actions hear of it, so a handler that
    // changes the text works on a field already in editing.
    input_.beginEditing();
    setNeedsLayout();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    sendActions(ControlEvent::EditingDidBegin);
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // A forced resign skips the question, so the delegate cannot hold on to the focus.
    if (auto d = delegate(); !isForcingResign() && d && !d->textFieldShouldEndEditing(*this))
        return false;
    return Control::resignFirstResponder();
}

void TextField::didResignFirstResponder() {
    input_.endEditing();
    setNeedsLayout();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    sendActions(ControlEvent::EditingDidEnd);
}

bool TextField::ensureEditing() {
    return isEditing() || becomeFirstResponder();
}

bool TextField::applyChange(TextRange range, std::string_view replacement) {
    // A number field takes what its pad can type, from the desktop's keys or a paste too.
    if (!Keyboard::canType(keyboardType_, replacement)) return false;
    // Clamping comes before the question, so the delegate judges the very range that will be
    // replaced.
    const TextRange clamped = input_.clamped(range);
    const std::string replacementText(replacement);
    if (auto d = delegate();
        d && !d->textFieldShouldChangeCharactersInRange(*this, clamped, replacementText))
        return false;
    input_.replace(clamped, replacementText);
    sendActions(ControlEvent::EditingChanged);
    return true;
}

bool TextField::insertText(std::string_view text) {
    // Only a lone newline is the return key; longer text with a newline in it goes on to
    // applyChange(). The test comes first, so return does not start editing.
    if (text == "\n") return pressReturn();
    if (!ensureEditing()) return false;
    return applyChange(selectedRange(), text);
}

bool TextField::deleteBackward() {
    if (!ensureEditing()) return false;
    const std::optional<TextRange> range = input_.rangeToDeleteBackward();
    // With nothing to delete this returns false, and neither the delegate nor the actions are
    // called.
    return range && applyChange(*range, "");
}

bool TextField::replace(TextRange range, std::string_view replacement) {
    if (!ensureEditing()) return false;
    return applyChange(range, replacement);
}

bool TextField::pressReturn() {
    if (!isReturnKeyEnabled()) return false;
    auto d = delegate();
    // Without a delegate return is allowed. The event is sent only when it is, and the focus is
    // not given up here.
    const bool allowed = !d || d->textFieldShouldReturn(*this);
    if (allowed) sendActions(ControlEvent::EditingDidEndOnExit);
    return allowed;
}

bool TextField::canPerformAction(EditAction action) const {
    return input_.canPerform(action, isEnabled(), !secure_);
}

// Goes around applyChange(): the delegate is asked about clearing as a whole instead of a range,
// and the field need not be editing. The event is sent even if the text was already empty.
bool TextField::clear() {
    if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
    input_.setText({});
    sendActions(ControlEvent::EditingChanged);
    return true;
}

void TextField::touchesEnded(const std::vector<Touch>& touches) {
    Control::touchesEnded(touches);
    if (!isEnabled() || touches.empty()) return;
    // A touch that ends outside the field does not start editing.
    if (bounds().contains(touches.front().locationInView(this))) becomeFirstResponder();
}

Size TextField::sizeThatFits(Size size) const {
    (void)size;
    // The offered size is ignored and the content decides, with the placeholder standing in for
    // empty text. The height is at least one line, so a field with neither keeps its height.
    // Rounding up keeps the measured text from being cut: 33.06 becomes 34.
    const std::string& shown = text().empty() ? placeholder_ : text();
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
        // A side view keeps its own size and is centred vertically: 20 high in a field of 44 gives
        // y 12. It is placed even while hidden.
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
    if (!secure_) return text();
    std::string dots;
    // One bullet stands for each code point and not each byte: "中文" is six bytes and shows two.
    for (std::size_t i = 0, n = TextLayout::decodeUtf8(text()).size(); i < n; ++i) dots += "\u2022";
    return dots;
}

std::string TextField::describeExtra() const {
    std::string out = Control::describeExtra();
    if (!placeholder_.empty())
        out += (out.empty() ? "" : " ") + ("placeholder=\"" + placeholder_ + "\"");
    if (isEditing()) out += out.empty() ? "editing" : " editing";
    return out;
}

Rect TextField::textRectForBounds(Rect bounds) const {
    constexpr double kMargin = 7;
    // A border costs 7 points on both sides. The max() stops a narrow field from getting a
    // negative width: 10 wide gives 0, not -4.
    if (borderStyle_ == TextBorderStyle::None) return bounds;
    return {bounds.x() + kMargin, bounds.y(), std::max(0.0, bounds.width() - 2 * kMargin),
            bounds.height()};
}

}  // namespace sys
