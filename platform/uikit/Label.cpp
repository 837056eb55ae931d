/*
 * Keeps a label's text in plain and attributed form and measures it. Sizing and line counting
 * share one path: layoutLines turns whichever text is set into glyphs and breaks them into lines,
 * and TextLayout then applies the line spacing, the line limit and the available height. Nothing
 * is cached, so each query lays the text out again from the current font and text.
 */
#include "platform/uikit/Label.h"

#include <algorithm>
#include <cmath>

namespace sys {

Label::Label() {
    setUserInteractionEnabled(false);
}

Label::Label(Rect frame) : View(frame) {
    setUserInteractionEnabled(false);
}

void Label::setText(std::string text) {
    text_ = std::move(text);
    attributedText_.reset();
}

void Label::setAttributedText(std::optional<AttributedString> text) {
    // The characters are read before the move below; passing none empties both forms.
    text_ = text ? text->string() : std::string();
    attributedText_ = std::move(text);
}

void Label::setFont(Font font) {
    font_ = std::move(font);
}

void Label::setNumberOfLines(int lines) {
    // A negative count becomes 0, which means no limit.
    numberOfLines_ = std::max(0, lines);
}

void Label::setLineSpacing(double spacing) {
    lineSpacing_ = spacing;
}

std::vector<TextLayout::Line> Label::layoutLines(double width) const {
    std::vector<TextLayout::Glyph> glyphs;
    if (attributedText_) {
        glyphs = attributedText_->glyphs(font_);
    } else {
        TextLayout::appendGlyphs(glyphs, TextLayout::decodeUtf8(text_), font_);
    }
    // Width 0 means unbounded, so a one-line label stays on one line however narrow it is.
    return TextLayout::breakLines(glyphs, numberOfLines_ == 1 ? 0 : width);
}

// Attributed text brings its own paragraph spacing.
double Label::shownLineSpacing() const {
    return attributedText_ ? attributedText_->lineSpacing() : lineSpacing_;
}

Size Label::sizeThatFits(Size size) const {
    const double width = numberOfLines_ == 1 ? 0 : size.width;
    const Size measured = TextLayout::measure(layoutLines(width), {width, 0}, shownLineSpacing(),
                                              static_cast<std::size_t>(numberOfLines_));
    return {std::ceil(measured.width), std::ceil(measured.height)};
}

int Label::visibleLineCount() const {
    const auto lines = layoutLines(bounds().width());
    return static_cast<int>(TextLayout::visibleLineCount(
        lines, bounds().height(), shownLineSpacing(), static_cast<std::size_t>(numberOfLines_)));
}

}  // namespace sys
