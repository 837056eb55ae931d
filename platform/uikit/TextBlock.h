#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/AttributedString.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/TextAlignment.h"
#include "platform/uikit/TextLayout.h"

namespace sys {

// A piece of one line of text, placed by the toolkit's text metric: its box (left edge, top of
// the line, the metric's width of the piece, the line's height), the size of the line's largest
// font (pieces of one line share a baseline set by it), its characters, font and colour. What
// draws it fits the real glyphs into that box: squeezed when wider, and placed by `alignment`
// (the line's) when narrower. A shadow is drawn under the glyphs, blurred and offset.
struct PlacedText {
    Rect box;
    double lineFontSize = 0;
    TextAlignment alignment = TextAlignment::Left;
    std::string text;
    Font font;
    Color color;
    std::optional<TextShadow> shadow;
    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

// How a block of text is set in its rectangle.
struct TextSetting {
    enum class Vertical { Top, Center };

    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    // Lines wrap at the rectangle's width (a one-line label never wraps).
    bool wraps = true;
    std::size_t maxLines = 0;  // 0: any
    // Only the lines that fit the rectangle's height show (a scrolling text shows all).
    bool limitToHeight = true;
    double lineSpacing = 0;
    Vertical vertical = Vertical::Center;
};

// Text with its fonts and colours, set into a rectangle with the same line breaks, widths and
// heights Font::measure gives: the text a layout measured is the text that is drawn, in the
// frame it was given. Lines cut by the rectangle end with "…" in the truncating break modes.
class TextBlock {
public:
    TextBlock(std::string_view text, const Font& font, Color color);
    // Characters without a font or colour of their own take the defaults; shadows come along.
    TextBlock(const AttributedString& text, const Font& defaultFont, Color defaultColor);

    struct Line {
        std::size_t begin, end;  // code points shown on the line (before any "…")
        double x, y, width, height;
    };
    struct Placement {
        std::vector<PlacedText> pieces;
        std::vector<Line> lines;
    };
    Placement place(Rect rect, const TextSetting& setting) const;

    // Where a caret before code point `index` stands (a line-high box of no width), or none
    // when that part of the text is not shown.
    std::optional<Rect> caretRect(const Placement& placement, std::size_t index) const;
    std::size_t size() const { return glyphs_.size(); }

private:
    struct Style {
        Font font;
        Color color;
        std::optional<TextShadow> shadow;
    };
    struct Shown {
        std::vector<std::uint32_t> glyphs;  // indices into glyphs_; kEllipsis for "…"
        double width = 0;
    };
    static constexpr std::uint32_t kEllipsis = 0xFFFFFFFF;

    Shown shownGlyphs(const TextLayout::Line& line, bool cut, double maxWidth,
                      LineBreakMode mode) const;
    double advanceOf(std::uint32_t shown, std::uint16_t ellipsisStyle) const;
    void emitPieces(const Shown& shown, const PlacedText& line, std::vector<PlacedText>& out) const;

    std::vector<TextLayout::Glyph> glyphs_;
    std::vector<std::uint16_t> styleOf_;
    std::vector<Style> styles_;
};

}  // namespace sys
