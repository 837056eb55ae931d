#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uikit/Font.h"
#include "platform/uikit/Geometry.h"

namespace sys {

// The toolkit's deterministic text metric and line breaking, shared by Font::measure, labels
// and attributed strings. Printable ASCII characters advance as wide as the toolkit's font draws
// them (from 0.226 x the point size for "'" to 0.896 x for "m"; "x" 0.5 x, a space 0.26 x,
// digits 0.551 x), other ASCII 0.5 x, every other code point 1.0 x; a line is as high as its
// tallest glyph (1.2 x the point size); "\n" ends a line; long lines wrap after a space where
// possible, else between characters, but not before closing punctuation nor after opening
// punctuation (Unicode's line-breaking classes).
class TextLayout {
public:
    struct Glyph {
        char32_t codePoint;
        double advance;
        double lineHeight;
    };
    // Glyphs [begin, end) of one line, the newline excluded.
    struct Line {
        std::size_t begin;
        std::size_t end;
        double width;
        double height;
    };

    // Code points of UTF-8 text; each malformed byte reads as U+FFFD.
    static std::u32string decodeUtf8(std::string_view text);
    static double advance(char32_t codePoint, double pointSize);
    static void appendGlyphs(std::vector<Glyph>& out, std::u32string_view text, const Font& font);

    // Lines within `maxWidth` (0 or less: no wrapping). Empty text has no lines.
    static std::vector<Line> breakLines(const std::vector<Glyph>& glyphs, double maxWidth);
    // The size of the leading lines that fit: at most `maxLines` (0: any), and within
    // `maxSize.height` in whole lines (at least one line shows). Widths stay within
    // `maxSize.width` when it is positive.
    static Size measure(const std::vector<Line>& lines, Size maxSize, double lineSpacing,
                        std::size_t maxLines = 0);
    // How many of `lines` the same rule keeps.
    static std::size_t visibleLineCount(const std::vector<Line>& lines, double maxHeight,
                                        double lineSpacing, std::size_t maxLines = 0);
};

}  // namespace sys
