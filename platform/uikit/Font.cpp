/*
 * Measures text in one pass through TextLayout: the UTF-8 is decoded, laid out as glyphs, broken
 * at the width, then sized.
 */
#include "platform/uikit/Font.h"

#include "platform/uikit/TextLayout.h"

namespace sys {

Size Font::measure(std::string_view text, const Font& font, Size maxSize, double lineSpacing) {
    std::vector<TextLayout::Glyph> glyphs;
    TextLayout::appendGlyphs(glyphs, TextLayout::decodeUtf8(text), font);
    return TextLayout::measure(TextLayout::breakLines(glyphs, maxSize.width), maxSize, lineSpacing);
}

}  // namespace sys
