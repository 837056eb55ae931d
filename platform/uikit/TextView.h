#pragma once

#include <optional>
#include <string>

#include "platform/uikit/Font.h"
#include "platform/uikit/ScrollView.h"
#include "platform/uikit/TextAlignment.h"
#include "platform/uikit/TextInput.h"
#include "platform/uikit/TextInputTraits.h"
#include "platform/uikit/TextRange.h"

namespace sys {

class TextView;

// Posted with the text view as object after the user changed its text.
inline constexpr const char* kTextViewTextDidChangeNotification =
    "UITextViewTextDidChangeNotification";

// Optional answers; by default everything is allowed. It is also the scroll view's delegate.
class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& textView) {
        (void)textView;
        return true;
    }
    virtual void textViewDidBeginEditing(TextView& textView) { (void)textView; }
    virtual bool textViewShouldEndEditing(TextView& textView) {
        (void)textView;
        return true;
    }
    virtual void textViewDidEndEditing(TextView& textView) { (void)textView; }
    // Typing, deleting or pasting would replace `range` (UTF-16) with `replacement`.
    virtual bool textViewShouldChangeTextInRange(TextView& textView, TextRange range,
                                                 const std::string& replacement) {
        (void)textView, (void)range, (void)replacement;
        return true;
    }
    virtual void textViewDidChange(TextView& textView) { (void)textView; }
};

// Multi-line, scrolling text input. Editing happens while it is first responder. Tests type
// with insertText / deleteBackward / replace / paste, which ask the delegate as the keyboard
// would; setText changes the text without asking anyone. The content size follows the text.
class TextView : public ScrollView {
public:
    TextView();
    explicit TextView(Rect frame);

    // White, as on the phone.
    std::optional<Color> defaultBackgroundColor() const override { return Color::whiteColor(); }

    const std::string& text() const { return input_.text(); }
    void setText(std::string text);
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    bool isEditable() const { return editable_; }
    // Making it read-only ends editing.
    void setEditable(bool editable);
    // Space around the text inside the view.
    EdgeInsets textContainerInset() const { return textInset_; }
    void setTextContainerInset(EdgeInsets inset);
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    // With it on, the keyboard's return key is enabled only while there is text.
    bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKey_ = on; }
    bool isReturnKeyEnabled() const { return !enablesReturnKey_ || !text().empty(); }
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }

    // The scroll view's delegate, when it is a TextViewDelegate.
    std::shared_ptr<TextViewDelegate> delegate() const { return delegateAs<TextViewDelegate>(); }
    void setDelegate(const std::weak_ptr<TextViewDelegate>& delegate) {
        ScrollView::setDelegate(delegate.lock());
    }

    bool isEditing() const { return input_.isEditing(); }
    TextRange selectedRange() const { return input_.selectedRange(); }
    void setSelectedRange(TextRange range);

    // Typing. Each starts editing when needed, asks the delegate, and on approval changes the
    // text, tells textViewDidChange and posts kTextViewTextDidChangeNotification. They return
    // whether the text changed. Typing "\n" alone is the return key.
    bool insertText(std::string_view text);
    bool deleteBackward();
    bool replace(TextRange range, std::string_view replacement);
    // The return key: a line break, asked for like typing; nothing while the key is disabled.
    bool pressReturn();

    // Edit commands on the selection, asked for like typing. Paste replaces the selection with
    // the pasteboard's text (nothing when it has none).
    bool canPerformAction(EditAction action) const override;
    void cut() override { input_.perform(EditAction::Cut, *this); }
    void copy() override { input_.perform(EditAction::Copy, *this); }
    void paste() override { input_.perform(EditAction::Paste, *this); }
    void selectAll() override { input_.perform(EditAction::SelectAll, *this); }

    // The size the text needs at `size.width`, container insets included.
    Size sizeThatFits(Size size) const override;
    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool showsKeyboard() const override { return true; }
    void touchesEnded(const std::vector<Touch>& touches) override;
    void layoutSubviews() override;
    std::string displayText() const override { return text(); }

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

private:
    bool ensureEditing();
    bool applyChange(TextRange range, std::string_view replacement);
    void updateContentSize();

    TextInput input_;
    Font font_ = Font::system(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    EdgeInsets textInset_{8, 0, 8, 0};
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardType keyboardType_ = KeyboardType::Default;
    bool enablesReturnKey_ = false;
};

}  // namespace sys
