#pragma once

#include <optional>
#include <string>

#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/TextAlignment.h"
#include "platform/uikit/View.h"

namespace sys {

// Read-only text. Sizes come from the toolkit's text metric (Font::measure).
class Label : public View {
public:
    Label();
    explicit Label(Rect frame);

    const std::string& text() const { return text_; }
    // Setting plain text drops any attributed text.
    void setText(std::string text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    // Setting attributed text sets the plain text to its characters.
    void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> color) { highlightedTextColor_ = color; }
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }
    // 0: as many lines as the text needs.
    int numberOfLines() const { return numberOfLines_; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode mode) { lineBreakMode_ = mode; }
    // Extra space between lines (the paragraph style of plain text).
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);

    // The text's size within `size.width` (0: unbounded), at most numberOfLines lines, in whole
    // points rounded up. One-line labels never wrap.
    Size sizeThatFits(Size size) const override;
    // The lines the label shows within its bounds.
    int visibleLineCount() const;

    std::string displayText() const override { return text_; }

private:
    std::vector<TextLayout::Line> layoutLines(double width) const;
    double shownLineSpacing() const;

    std::string text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    int numberOfLines_ = 1;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    double lineSpacing_ = 0;
};

}  // namespace sys
