#include "platform/uikit/TextLayout.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace sys {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isSpace(char32_t c) {
    return c == U' ' || c == U'\t';
}

// Unicode's line-breaking classes (as GLib knows them): closing punctuation ("，", "！", "）")
// may not start a line, opening punctuation ("（", "《") may not end one.
bool mayStartLine(char32_t c) {
    switch (g_unichar_break_type(static_cast<gunichar>(c))) {
        case G_UNICODE_BREAK_CLOSE_PUNCTUATION:
        case G_UNICODE_BREAK_CLOSE_PARANTHESIS:
        case G_UNICODE_BREAK_EXCLAMATION:
        case G_UNICODE_BREAK_INFIX_SEPARATOR:
        case G_UNICODE_BREAK_NON_STARTER:
            return false;
        default:
            return true;
    }
}

bool mayEndLine(char32_t c) {
    return g_unichar_break_type(static_cast<gunichar>(c)) != G_UNICODE_BREAK_OPEN_PUNCTUATION;
}

}  // namespace

std::u32string TextLayout::decodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0, min = 0;
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, cp = lead & 0x1F, min = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, cp = lead & 0x0F, min = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, cp = lead & 0x07, min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        bool ok = i + static_cast<std::size_t>(extra) < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

double TextLayout::advance(char32_t codePoint, double pointSize) {
    // The advances of the printable ASCII characters (space to "~") in thousandths of the point
    // size, as the toolkit's font draws them, so a line of Latin text is laid out as wide as it
    // is drawn (the bold face is the regular one emboldened, with the same advances).
    static constexpr std::array<std::uint16_t, 95> kAsciiAdvances{
        260, 269, 402, 646, 551, 825, 702, 226, 301, 301, 551, 551, 250, 322, 268, 373,
        551, 551, 551, 551, 551, 551, 551, 551, 551, 551, 268, 268, 551, 551, 551, 426,
        866, 608, 621, 603, 684, 528, 491, 690, 701, 339, 271, 579, 491, 870, 729, 742,
        576, 741, 590, 519, 519, 698, 568, 884, 547, 527, 539, 303, 373, 303, 532, 411,
        577, 531, 586, 463, 586, 535, 329, 518, 589, 259, 259, 496, 259, 896, 589, 577,
        586, 586, 399, 451, 339, 589, 479, 746, 500, 489, 441, 354, 551, 354, 551};
    if (codePoint >= 0x20 && codePoint < 0x7F)
        return kAsciiAdvances[codePoint - 0x20] / 1000.0 * pointSize;
    return codePoint < 0x80 ? 0.5 * pointSize : pointSize;
}

void TextLayout::appendGlyphs(std::vector<Glyph>& out, std::u32string_view text, const Font& font) {
    out.reserve(out.size() + text.size());
    for (char32_t c : text) out.push_back({c, advance(c, font.pointSize), font.lineHeight()});
}

std::vector<TextLayout::Line> TextLayout::breakLines(const std::vector<Glyph>& glyphs,
                                                     double maxWidth) {
    std::vector<Line> lines;
    if (glyphs.empty()) return lines;
    std::vector<double> prefix(glyphs.size() + 1, 0);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        prefix[i + 1] = prefix[i] + (glyphs[i].codePoint == U'\n' ? 0 : glyphs[i].advance);

    // A line's width leaves out its trailing spaces; its height is its tallest glyph's (an
    // empty line takes the height of the newline that ends it, or of the one before it).
    auto emit = [&](std::size_t begin, std::size_t end, double fallbackHeight) {
        std::size_t visibleEnd = end;
        while (visibleEnd > begin && isSpace(glyphs[visibleEnd - 1].codePoint)) --visibleEnd;
        double height = 0;
        for (std::size_t i = begin; i < end; ++i) height = std::max(height, glyphs[i].lineHeight);
        lines.push_back(
            {begin, end, prefix[visibleEnd] - prefix[begin], height > 0 ? height : fallbackHeight});
    };

    const bool wraps = maxWidth > 0;
    std::size_t lineStart = 0;
    std::size_t breakAfterSpace = 0;  // where the next line may start; 0: no space seen
    std::size_t j = 0;
    while (j < glyphs.size()) {
        const Glyph& g = glyphs[j];
        if (g.codePoint == U'\n') {
            emit(lineStart, j, g.lineHeight);
            lineStart = j + 1;
            breakAfterSpace = 0;
            ++j;
            continue;
        }
        if (isSpace(g.codePoint)) {
            // Spaces hang at the end of a line and never push it over the width.
            breakAfterSpace = j + 1;
            ++j;
            continue;
        }
        if (wraps && j > lineStart && prefix[j + 1] - prefix[lineStart] > maxWidth) {
            if (breakAfterSpace > lineStart) {
                emit(lineStart, breakAfterSpace, g.lineHeight);
                lineStart = breakAfterSpace;
            } else {
                // Punctuation keeps the character it belongs to: the break moves back before
                // it, never past the line's first character.
                std::size_t cut = j;
                while (cut > lineStart + 1 && !(mayStartLine(glyphs[cut].codePoint) &&
                                                mayEndLine(glyphs[cut - 1].codePoint))) {
                    --cut;
                }
                emit(lineStart, cut, g.lineHeight);
                lineStart = cut;
            }
            breakAfterSpace = 0;
            continue;  // the same glyph again, now on the new line
        }
        ++j;
    }
    const double lastHeight = glyphs.back().lineHeight;
    emit(lineStart, glyphs.size(), lastHeight);
    return lines;
}

std::size_t TextLayout::visibleLineCount(const std::vector<Line>& lines, double maxHeight,
                                         double lineSpacing, std::size_t maxLines) {
    std::size_t count = maxLines > 0 ? std::min(maxLines, lines.size()) : lines.size();
    if (maxHeight <= 0 || count == 0) return count;
    double height = lines[0].height;
    std::size_t fit = 1;
    while (fit < count && height + lineSpacing + lines[fit].height <= maxHeight + 1e-9) {
        height += lineSpacing + lines[fit].height;
        ++fit;
    }
    return fit;
}

Size TextLayout::measure(const std::vector<Line>& lines, Size maxSize, double lineSpacing,
                         std::size_t maxLines) {
    const std::size_t count = visibleLineCount(lines, maxSize.height, lineSpacing, maxLines);
    Size size;
    for (std::size_t i = 0; i < count; ++i) {
        size.width = std::max(size.width, lines[i].width);
        size.height += lines[i].height + (i > 0 ? lineSpacing : 0);
    }
    if (maxSize.width > 0) size.width = std::min(size.width, maxSize.width);
    return size;
}

}  // namespace sys
