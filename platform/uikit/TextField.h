#pragma once

#include <optional>
#include <string>

#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Control.h"
#include "platform/uikit/TextAlignment.h"
#include "platform/uikit/TextInput.h"
#include "platform/uikit/TextInputTraits.h"
#include "platform/uikit/TextRange.h"

namespace sys {

class TextField;

// Optional answers; by default everything is allowed.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidBeginEditing(TextField& textField) { (void)textField; }
    virtual bool textFieldShouldEndEditing(TextField& textField) {
        (void)textField;
        return true;
    }
    virtual void textFieldDidEndEditing(TextField& textField) { (void)textField; }
    // Typing, deleting or pasting would replace `range` (UTF-16) with `replacement`.
    virtual bool textFieldShouldChangeCharactersInRange(TextField& textField, TextRange range,
                                                        const std::string& replacement) {
        (void)textField, (void)range, (void)replacement;
        return true;
    }
    virtual bool textFieldShouldClear(TextField& textField) {
        (void)textField;
        return true;
    }
    // The return key.
    virtual bool textFieldShouldReturn(TextField& textField) {
        (void)textField;
        return true;
    }
};

enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

// A one-line text input. Editing happens while it is first responder (the keyboard is up
// then). Tests type with insertText / deleteBackward / replace / pressReturn, which ask the
// delegate as a keyboard would; setText changes the text without asking anyone.
class TextField : public Control {
public:
    TextField();
    explicit TextField(Rect frame);

    const std::string& text() const { return input_.text(); }
    void setText(std::string text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string placeholder);
    // A placeholder with its own colour or font; setting it sets placeholder() to its text.
    const std::optional<AttributedString>& attributedPlaceholder() const {
        return attributedPlaceholder_;
    }
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);

    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; }

    ViewPtr leftView() const { return leftView_; }
    void setLeftView(ViewPtr view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode);
    ViewPtr rightView() const { return rightView_; }
    void setRightView(ViewPtr view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode);
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode mode) { clearButtonMode_ = mode; }
    bool isLeftViewShown() const;
    bool isRightViewShown() const;
    // The clear button shows (per its mode) only while there is text.
    bool isClearButtonShown() const;

    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    // With it on, the keyboard's return key is enabled only while there is text.
    bool enablesReturnKeyAutomatically() const { return enablesReturnKey_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKey_ = on; }
    bool isReturnKeyEnabled() const { return !enablesReturnKey_ || !text().empty(); }
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    bool isEditing() const { return input_.isEditing(); }
    // The caret or selection, in UTF-16 units; at the end of the text after setText.
    TextRange selectedRange() const { return input_.selectedRange(); }
    void setSelectedRange(TextRange range);

    // Typing. Each starts editing when needed, asks the delegate, and on approval changes the
    // text and sends EditingChanged. They return whether the text changed. "\n" presses the
    // return key instead of inserting.
    bool insertText(std::string_view text);
    bool deleteBackward();
    bool replace(TextRange range, std::string_view replacement);
    // The return key: asks textFieldShouldReturn and sends EditingDidEndOnExit on yes;
    // nothing while the key is disabled.
    bool pressReturn();
    // The clear button: asks textFieldShouldClear, then empties the text.
    bool clear();

    // Edit commands on the selection, asked for like typing (no cutting or copying of secure
    // text). Paste replaces the selection with the pasteboard's text.
    bool canPerformAction(EditAction action) const override;
    void cut() override { input_.perform(EditAction::Cut, *this); }
    void copy() override { input_.perform(EditAction::Copy, *this); }
    void paste() override { input_.perform(EditAction::Paste, *this); }
    void selectAll() override { input_.perform(EditAction::SelectAll, *this); }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool showsKeyboard() const override { return true; }
    // A tap inside starts editing.
    void touchesEnded(const std::vector<Touch>& touches) override;

    // Where the text (or the placeholder) is set inside `bounds`, before side views and the
    // clear button take their room: the bounds less a 7-point margin at either end unless the
    // field has no border. Subclasses place it otherwise.
    virtual Rect textRectForBounds(Rect bounds) const;
    // The same while editing.
    virtual Rect editingRectForBounds(Rect bounds) const { return textRectForBounds(bounds); }

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    // The text, or bullets for secure entry.
    std::string displayText() const override;

protected:
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    std::string describeExtra() const override;

private:
    bool shows(TextFieldViewMode mode) const;
    bool ensureEditing();
    bool applyChange(TextRange range, std::string_view replacement);
    void installSideView(ViewPtr& slot, ViewPtr view);

    TextInput input_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ViewPtr leftView_;
    ViewPtr rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardType keyboardType_ = KeyboardType::Default;
    bool secure_ = false;
    bool enablesReturnKey_ = false;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace sys
