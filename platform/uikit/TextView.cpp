/*
 * Puts text editing on top of a scrolling view: the input object holds the text and selection,
 * while this code decides when the user may change them and keeps the scrollable height in step
 * with the text. Typing, deleting and replacing first make sure the view is editing, then share
 * one routine that checks, asks the delegate, edits, resizes and announces. Setting the text
 * directly skips those questions and announcements and only resizes.
 */
#include "platform/uikit/TextView.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/Keyboard.h"

namespace sys {

namespace {

// The text stays this far from the left and right edges of its container.
constexpr double kLinePadding = 5;

}  // namespace

TextView::TextView() {
    updateContentSize();
}

TextView::TextView(Rect frame) : ScrollView(frame) {
    updateContentSize();
}

void TextView::setText(std::string text) {
    input_.setText(std::move(text));
    updateContentSize();
}

void TextView::setFont(Font font) {
    font_ = std::move(font);
    updateContentSize();
}

// The flag changes before editing ends, so a delegate called meanwhile already sees a read-only
// view, which refuses to become first responder again.
void TextView::setEditable(bool editable) {
    editable_ = editable;
    if (!editable && isFirstResponder()) endEditing(true);
}

void TextView::setTextContainerInset(EdgeInsets inset) {
    textInset_ = inset;
    updateContentSize();
}

void TextView::setSelectedRange(TextRange range) {
    input_.setSelectedRange(range);
}

Size TextView::sizeThatFits(Size size) const {
    const double width = size.width - textInset_.left - textInset_.right - 2 * kLinePadding;
    // Zero or less would turn wrapping off, so a view narrower than its margins still wraps, at 1
    // point: width 8 less 10 of padding gives -2, raised to 1.
    Size text = Font::measure(input_.text(), font_, {std::max(width, 1.0), 0});
    // Empty text has no lines; it still gets the height of one.
    text.height = std::max(text.height, font_.lineHeight());
    // Rounded up so the last line isn't cut: a text height of 14.4 with insets of 8 and 8 gives
    // 30.4, so 31.
    return {size.width > 0
                ? size.width
                : std::ceil(text.width + textInset_.left + textInset_.right + 2 * kLinePadding),
            std::ceil(text.height + textInset_.top + textInset_.bottom)};
}

void TextView::updateContentSize() {
    const double width = bounds().width();
    if (width <= 0) return;
    setContentSize({width, sizeThatFits({width, 0}).height});
}

// Wrapping depends on the width, so a new width needs a new height.
void TextView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateContentSize();
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return ScrollView::becomeFirstResponder();
}

void TextView::didBecomeFirstResponder() {
    input_.beginEditing();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // A forced resign skips the delegate's veto.
    if (auto d = delegate(); !isForcingResign() && d && !d->textViewShouldEndEditing(*this))
        return false;
    return ScrollView::resignFirstResponder();
}

void TextView::didResignFirstResponder() {
    input_.endEditing();
    if (auto d = delegate()) d->textViewDidEndEditing(*this);
}

bool TextView::ensureEditing() {
    return isEditing() || becomeFirstResponder();
}

bool TextView::applyChange(TextRange range, std::string_view replacement) {
    if (!Keyboard::canType(keyboardType_, replacement)) return false;
    // Clamped before asking, so the delegate judges the same range that is then replaced.
    const TextRange clamped = input_.clamped(range);
    const std::string replacementText(replacement);
    if (auto d = delegate();
        d && !d->textViewShouldChangeTextInRange(*this, clamped, replacementText))
        return false;
    input_.replace(clamped, replacementText);
    // Resized before the announcements, so listeners read a content size that matches the new
    // text.
    updateContentSize();
    if (auto d = delegate()) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification,
                                             weak_from_this().lock());
    return true;
}

bool TextView::insertText(std::string_view text) {
    if (text == "\n") return pressReturn();
    if (!ensureEditing()) return false;
    return applyChange(selectedRange(), text);
}

bool TextView::pressReturn() {
    // Checked first, so a disabled key doesn't start editing either.
    if (!isReturnKeyEnabled() || !ensureEditing()) return false;
    return applyChange(selectedRange(), "\n");
}

bool TextView::deleteBackward() {
    if (!ensureEditing()) return false;
    const std::optional<TextRange> range = input_.rangeToDeleteBackward();
    return range && applyChange(*range, "");
}

bool TextView::replace(TextRange range, std::string_view replacement) {
    if (!ensureEditing()) return false;
    return applyChange(range, replacement);
}

bool TextView::canPerformAction(EditAction action) const {
    return input_.canPerform(action, editable_, true);
}

void TextView::touchesEnded(const std::vector<Touch>& touches) {
    if (editable_ && !touches.empty() && bounds().contains(touches.front().locationInView(this))) {
        becomeFirstResponder();
        return;
    }
    ScrollView::touchesEnded(touches);
}

}  // namespace sys
