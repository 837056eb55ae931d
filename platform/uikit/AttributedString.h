#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Color.h"
#include "platform/uikit/Font.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/TextLayout.h"
#include "platform/uikit/TextRange.h"

namespace sys {

// The blurred copy of a text drawn under it: `offset` in points (positive y is down), `blurRadius`
// in points (0: sharp).
struct TextShadow {
    Color color = Color::black();
    Size offset;
    double blurRadius = 0;
    friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// Text with runs of font, colour and shadow over UTF-16 ranges, and a paragraph line spacing.
// Characters without a font or colour take the showing view's; without a shadow they cast none.
class AttributedString {
public:
    struct Run {
        TextRange range;
        std::optional<Font> font;
        std::optional<Color> color;
        std::optional<TextShadow> shadow;
        friend bool operator==(const Run&, const Run&) = default;
    };

    AttributedString() = default;
    explicit AttributedString(std::string text, std::optional<Font> font = std::nullopt,
                              std::optional<Color> color = std::nullopt);

    const std::string& string() const { return text_; }
    // In UTF-16 units.
    std::size_t length() const { return length_; }
    // Consecutive runs covering the whole text; neighbours always differ.
    const std::vector<Run>& runs() const { return runs_; }

    // Ranges are clamped to the text.
    void setFont(const Font& font, TextRange range);
    void setColor(const Color& color, TextRange range);
    void setShadow(const TextShadow& shadow, TextRange range);
    std::optional<Font> fontAt(std::size_t index) const;
    std::optional<Color> colorAt(std::size_t index) const;
    std::optional<TextShadow> shadowAt(std::size_t index) const;
    void append(const AttributedString& other);

    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing) { lineSpacing_ = spacing; }

    // The size the text takes with the toolkit's metric (Font::measure's rules), wrapped
    // within `maxSize.width` and cut at `maxSize.height` and `maxLines` (0: any).
    Size boundingSize(Size maxSize, const Font& defaultFont = Font::system(12),
                      std::size_t maxLines = 0) const;
    std::vector<TextLayout::Glyph> glyphs(const Font& defaultFont) const;

    friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
    // Splits runs so that one starts at `index`; returns that run's position.
    std::size_t splitAt(std::size_t index);
    template <typename Apply>
    void applyTo(TextRange range, Apply&& apply);
    void mergeRuns();
    const Run* runAt(std::size_t index) const;

    std::string text_;
    std::size_t length_ = 0;
    std::vector<Run> runs_;
    double lineSpacing_ = 0;
};

}  // namespace sys
