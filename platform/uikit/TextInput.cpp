/*
 * Keeps a text and its selection in step, with positions in UTF-16 units while the text itself is
 * UTF-8. Edits put the caret after what was written, and the command checks only report what
 * applies, leaving the caller to act.
 */
#include "platform/uikit/TextInput.h"

#include <algorithm>

#include "platform/uikit/Pasteboard.h"
#include "platform/uikit/TextLayout.h"

namespace sys {

void TextInput::setText(std::string text) {
    text_ = std::move(text);
    // Measured from text_, since the argument has been moved from.
    selection_ = {TextRange::utf16Length(text_), 0};
}

void TextInput::setSelectedRange(TextRange range) {
    selection_ = clamped(range);
}

TextRange TextInput::clamped(TextRange range) const {
    const std::size_t length = TextRange::utf16Length(text_);
    const std::size_t begin = std::min(range.location, length);
    // For a text of length 2, {1, 10} becomes {1, 1} and {5, 1} becomes {2, 0}.
    return {begin, std::min(range.end(), length) - begin};
}

std::optional<TextRange> TextInput::rangeToDeleteBackward() const {
    if (selection_.length > 0) return selection_;
    if (selection_.location == 0) return std::nullopt;
    const std::string before = TextRange::substring(text_, {0, selection_.location});
    const std::u32string codePoints = TextLayout::decodeUtf8(before);
    // A code point above 0xFFFF takes a surrogate pair: with the caret at 4 in "ab😀" the result is
    // {2, 2}.
    const std::size_t units = !codePoints.empty() && codePoints.back() > 0xFFFF ? 2 : 1;
    return TextRange{selection_.location - std::min(units, selection_.location), units};
}

void TextInput::replace(TextRange range, std::string_view replacement) {
    text_ = TextRange::replace(text_, range, replacement);
    // Deleting passes an empty replacement, so the caret lands at the start of the range.
    selection_ = {range.location + TextRange::utf16Length(replacement), 0};
}

bool TextInput::canPerform(EditAction action, bool editable, bool revealsText) const {
    const bool selection = selection_.length > 0;
    switch (action) {
        case EditAction::Cut:
            return selection && editable && revealsText;
        case EditAction::Copy:
            return selection && revealsText;
        case EditAction::Paste:
            return editable && !pasteboardText().empty();
        case EditAction::SelectAll:
            // Depends on neither flag, so read-only or hidden text can still be selected.
            return !text_.empty() && selection_ != TextRange{0, TextRange::utf16Length(text_)};
    }
    return false;
}

std::string TextInput::selectedText() const {
    return TextRange::substring(text_, selection_);
}

void TextInput::copySelection() const {
    Pasteboard::general().setString(selectedText());
}

std::string TextInput::pasteboardText() {
    return Pasteboard::general().string();
}

void TextInput::selectAll() {
    selection_ = {0, TextRange::utf16Length(text_)};
}

void TextInput::beginEditing() {
    editing_ = true;
    // Drops any earlier selection.
    selection_ = {TextRange::utf16Length(text_), 0};
}

}  // namespace sys
