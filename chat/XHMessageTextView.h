#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/uikit/TextView.h"

namespace sys {
class Label;
}

// The input bar's growing text field: a multi-line text view that shows a placeholder while
// it is empty.
class XHMessageTextView : public sys::TextView {
public:
    explicit XHMessageTextView(sys::Rect frame);
    ~XHMessageTextView() override;

    const std::optional<std::string>& placeHolder() const { return placeHolder_; }
    // A text longer than maxCharactersPerLine() is cut to its first (that - 8) characters,
    // trimmed, and followed by "...".
    void setPlaceHolder(std::optional<std::string> placeHolder);
    sys::Color placeHolderTextColor() const { return placeHolderTextColor_; }
    void setPlaceHolderTextColor(sys::Color color);

    // Hides the text view's setText so that the placeholder follows the text.
    void setText(std::string text);
    void setFont(sys::Font font);
    void setTextAlignment(sys::TextAlignment alignment);

    std::int64_t numberOfLinesOfText() const;
    static std::int64_t maxCharactersPerLine();
    static std::int64_t numberOfLinesForMessage(const std::string& text);

    // The placeholder's label: shown while the text is empty and a placeholder is set.
    const std::shared_ptr<sys::Label>& placeHolderLabel() const { return placeHolderLabel_; }

protected:
    void afterInit() override;

private:
    void refreshPlaceHolder();

    std::optional<std::string> placeHolder_;
    sys::Color placeHolderTextColor_ = sys::Color::white(2.0 / 3);
    std::shared_ptr<sys::Label> placeHolderLabel_;
};
