#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/uikit/Responder.h"
#include "platform/uikit/TextRange.h"

namespace sys {

// The text of a text input, its caret or selection (UTF-16 units) and whether it is being
// edited: what text fields and text views keep alike. It changes only what it is told to;
// asking the delegate and telling listeners stay with the input that owns it.
class TextInput {
public:
    const std::string& text() const { return text_; }
    // Puts the caret at the end.
    void setText(std::string text);
    TextRange selectedRange() const { return selection_; }
    // Clamped to the text.
    void setSelectedRange(TextRange range);
    // `range` clamped to the text.
    TextRange clamped(TextRange range) const;
    // What the delete key removes: the selection, else the character before the caret (two
    // units for a character outside the basic plane); none with the caret at the start.
    std::optional<TextRange> rangeToDeleteBackward() const;
    // Replaces `range` (already clamped) and puts the caret after the replacement.
    void replace(TextRange range, std::string_view replacement);

    // The edit commands that apply now: cutting needs a selection in an editable input,
    // copying a selection (neither when the input hides its text), pasting an editable input
    // and text on the pasteboard, selecting all some text that is not all selected.
    bool canPerform(EditAction action, bool editable, bool revealsText) const;
    std::string selectedText() const;
    // Puts the selected text on the general pasteboard.
    void copySelection() const;
    void selectAll();

    // Runs an edit command for `input` (a text field or text view holding this text), which
    // changes its text with input.replace(range, text) as typing does: the delegate is asked.
    template <class Input>
    void perform(EditAction action, Input& input) {
        switch (action) {
            case EditAction::Cut:
                copySelection();
                input.replace(selection_, "");
                break;
            case EditAction::Copy:
                copySelection();
                break;
            case EditAction::Paste:
                if (const std::string pasted = pasteboardText(); !pasted.empty())
                    input.replace(selection_, pasted);
                break;
            case EditAction::SelectAll:
                selectAll();
                break;
        }
    }

    bool isEditing() const { return editing_; }
    // Editing starts with the caret at the end.
    void beginEditing();
    void endEditing() { editing_ = false; }

private:
    static std::string pasteboardText();

    std::string text_;
    TextRange selection_;
    bool editing_ = false;
};

}  // namespace sys
