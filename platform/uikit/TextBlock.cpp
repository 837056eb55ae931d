/*
 * Turns styled text into positioned pieces. The constructors build a glyph list and a parallel
 * list of style indices; place() breaks the glyphs into lines, asks shownGlyphs() what each line
 * shows, aligns it and lets emitPieces() split it where the style changes. caretRect() reads the
 * line records of a placement, so it must be given one made by the same block.
 */
#include "platform/uikit/TextBlock.h"

#include <algorithm>

#include "platform/foundation/Utf8.h"

namespace sys {

namespace {

constexpr char32_t kEllipsisCharacter = U'\u2026';

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t';
}

bool truncates(LineBreakMode mode) {
    return mode == LineBreakMode::TruncateTail || mode == LineBreakMode::TruncateHead ||
           mode == LineBreakMode::TruncateMiddle;
}

}  // namespace

TextBlock::TextBlock(std::string_view text, const Font& font, Color color) {
    TextLayout::appendGlyphs(glyphs_, TextLayout::decodeUtf8(text), font);
    styleOf_.assign(glyphs_.size(), 0);
    styles_.push_back({font, color, std::nullopt});
}

TextBlock::TextBlock(const AttributedString& text, const Font& defaultFont, Color defaultColor) {
    glyphs_ = text.glyphs(defaultFont);
    styleOf_.reserve(glyphs_.size());
    // Runs are in order and cover the text; each run is one style.
    const auto& runs = text.runs();
    for (const auto& run : runs)
        styles_.push_back(
            {run.font.value_or(defaultFont), run.color.value_or(defaultColor), run.shadow});
    // Text without runs still needs one style: shownGlyphs() falls back to index 0 for an empty
    // line, and `styles_.size() - 1` below would wrap around on an empty list.
    if (styles_.empty()) styles_.push_back({defaultFont, defaultColor, std::nullopt});
    // Run ranges count UTF-16 units while glyphs_ has one entry per code point, so `unit` is kept
    // apart from the glyph index: U+1F600 moves it by 2, "中" by 1.
    std::size_t run = 0, unit = 0;
    for (const TextLayout::Glyph& g : glyphs_) {
        while (run + 1 < runs.size() && unit >= runs[run].range.end()) ++run;
        styleOf_.push_back(static_cast<std::uint16_t>(std::min(run, styles_.size() - 1)));
        unit += g.codePoint > 0xFFFF ? 2 : 1;
    }
}

double TextBlock::advanceOf(std::uint32_t shown, std::uint16_t ellipsisStyle) const {
    // kEllipsis is a marker and not an index, so it must be caught before glyphs_ is read.
    if (shown == kEllipsis)
        return TextLayout::advance(kEllipsisCharacter, styles_[ellipsisStyle].font.pointSize);
    return glyphs_[shown].advance;
}

// The glyphs a line shows. A line cut by the rectangle (too wide, or the last one shown while
// more follow) loses glyphs until it fits; the truncating modes put "…" where they were.
TextBlock::Shown TextBlock::shownGlyphs(const TextLayout::Line& line, bool cut, double maxWidth,
                                        LineBreakMode mode) const {
    // Blanks at the end are dropped before measuring, so they do not shift centred or
    // right-aligned text.
    std::size_t end = line.end;
    while (end > line.begin && isBlank(glyphs_[end - 1].codePoint)) --end;
    Shown shown;
    for (std::size_t i = line.begin; i < end; ++i) {
        if (glyphs_[i].codePoint == U'\n') continue;
        shown.glyphs.push_back(static_cast<std::uint32_t>(i));
    }
    auto widthOf = [&](const std::vector<std::uint32_t>& list, std::uint16_t style) {
        double w = 0;
        for (std::uint32_t g : list) w += advanceOf(g, style);
        return w;
    };
    // The "…" is measured in the style of the line's last glyph, or of its first when the head is
    // cut. An empty line uses style 0.
    const std::uint16_t edgeStyle =
        shown.glyphs.empty() ? 0
                             : styleOf_[mode == LineBreakMode::TruncateHead ? shown.glyphs.front()
                                                                            : shown.glyphs.back()];
    if (!cut) {
        shown.width = widthOf(shown.glyphs, edgeStyle);
        return shown;
    }
    const bool bounded = maxWidth > 0;
    // Without a "…", whole glyphs are kept while they fit: at 5.51 each in a width of 45, eight
    // take 44.08 and a ninth would make 49.59. The 1e-9 lets a glyph that fits exactly survive
    // rounding.
    if (!truncates(mode)) {
        if (bounded) {
            std::vector<std::uint32_t> kept;
            double w = 0;
            for (std::uint32_t g : shown.glyphs) {
                if (w + glyphs_[g].advance > maxWidth + 1e-9) break;
                w += glyphs_[g].advance;
                kept.push_back(g);
            }
            shown.glyphs = std::move(kept);
        }
        shown.width = widthOf(shown.glyphs, edgeStyle);
        return shown;
    }
    const double ellipsis = advanceOf(kEllipsis, edgeStyle);
    // With no width limit the budget is practically endless, so a line cut only because more lines
    // follow keeps all its glyphs and still gets its "…".
    const double budget = bounded ? maxWidth - ellipsis : 1e300;
    if (budget < -1e-9) {  // not even the "…" fits
        shown.glyphs.clear();
        return shown;
    }
    const auto& all = shown.glyphs;
    std::vector<std::uint32_t> head, tail;
    // Both lambdas add to this one sum, so a limit covers head and tail together. The tail stops
    // at head.size(), so no glyph is taken twice.
    double w = 0;
    auto takeHead = [&](double limit) {
        for (std::size_t i = head.size(); i < all.size(); ++i) {
            if (w + glyphs_[all[i]].advance > limit + 1e-9) break;
            w += glyphs_[all[i]].advance;
            head.push_back(all[i]);
        }
    };
    auto takeTail = [&](double limit) {
        for (std::size_t i = all.size() - tail.size(); i-- > head.size();) {
            if (w + glyphs_[all[i]].advance > limit + 1e-9) break;
            w += glyphs_[all[i]].advance;
            tail.insert(tail.begin(), all[i]);
        }
    };
    if (mode == LineBreakMode::TruncateTail) {
        takeHead(budget);
    } else if (mode == LineBreakMode::TruncateHead) {
        takeTail(budget);
    } else {
        // The head gets half the budget and the tail whatever is left. In a width of 45 with a "…"
        // of 10 the budget is 35: three digits of 5.51 fit in 17.5, then three more bring the sum
        // to 33.06.
        takeHead(budget / 2);
        takeTail(budget);
    }
    shown.glyphs = std::move(head);
    shown.glyphs.push_back(kEllipsis);
    shown.glyphs.insert(shown.glyphs.end(), tail.begin(), tail.end());
    shown.width = widthOf(shown.glyphs, edgeStyle);
    return shown;
}

// Cuts the line into pieces of one style each; `line` holds what they share.
void TextBlock::emitPieces(const Shown& shown, const PlacedText& line,
                           std::vector<PlacedText>& out) const {
    double x = line.box.x();
    std::size_t i = 0;
    while (i < shown.glyphs.size()) {
        // "…" takes the style of the glyph before it (or after it, at the start).
        auto styleAt = [&](std::size_t k) -> std::uint16_t {
            for (std::size_t j = k + 1; j-- > 0;)
                if (shown.glyphs[j] != kEllipsis) return styleOf_[shown.glyphs[j]];
            for (std::size_t j = k; j < shown.glyphs.size(); ++j)
                if (shown.glyphs[j] != kEllipsis) return styleOf_[shown.glyphs[j]];
            return 0;
        };
        const std::uint16_t style = styleAt(i);
        PlacedText piece = line;
        double width = 0;
        std::size_t j = i;
        // The glyph at i has this style by definition, so each round takes at least one glyph and
        // the outer loop ends.
        for (; j < shown.glyphs.size() && styleAt(j) == style; ++j) {
            const std::uint32_t g = shown.glyphs[j];
            Utf8::append(piece.text, g == kEllipsis ? kEllipsisCharacter : glyphs_[g].codePoint);
            width += advanceOf(g, style);
        }
        piece.box = {x, line.box.y(), width, line.box.height()};
        piece.font = styles_[style].font;
        piece.color = styles_[style].color;
        piece.shadow = styles_[style].shadow;
        x += width;
        i = j;
        out.push_back(std::move(piece));
    }
}

TextBlock::Placement TextBlock::place(Rect rect, const TextSetting& setting) const {
    Placement placement;
    const double width = rect.width();
    // A width of 0 turns wrapping off here, and a height of 0 below lifts the height limit, so an
    // empty rectangle shows the text unwrapped and uncut.
    const auto lines = TextLayout::breakLines(glyphs_, setting.wraps && width > 0 ? width : 0);
    const std::size_t count = TextLayout::visibleLineCount(
        lines, setting.limitToHeight ? rect.height() : 0, setting.lineSpacing, setting.maxLines);
    // Spacing counts between lines only, so three lines add two gaps.
    double blockHeight = 0;
    for (std::size_t i = 0; i < count; ++i)
        blockHeight += lines[i].height + (i > 0 ? setting.lineSpacing : 0);
    double y = setting.vertical == TextSetting::Vertical::Center
                   ? rect.y() + (rect.height() - blockHeight) / 2
                   : rect.y();
    for (std::size_t i = 0; i < count; ++i) {
        const TextLayout::Line& line = lines[i];
        // The last visible line is cut when more lines follow, even if it fits the width itself.
        const bool moreFollow = i + 1 == count && count < lines.size();
        const bool tooWide = width > 0 && line.width > width + 1e-9;
        const Shown shown = shownGlyphs(line, moreFollow || tooWide, width, setting.lineBreakMode);
        double x = rect.x();
        if (width > 0) {
            switch (setting.alignment) {
                case TextAlignment::Center:
                    x += (width - shown.width) / 2;
                    break;
                case TextAlignment::Right:
                    x += width - shown.width;
                    break;
                // Left, Justified and Natural all start at the left edge.
                default:
                    break;
            }
        }
        // The largest size is taken over the line's whole range, including glyphs that were cut
        // away, so cutting a line does not move its baseline.
        double fontSize = 0;
        for (std::size_t g = line.begin; g < line.end; ++g)
            fontSize = std::max(fontSize, styles_[styleOf_[g]].font.pointSize);
        // An empty line has no glyph to ask, so its size is worked back from its height, which
        // relies on line height growing in step with point size.
        if (fontSize <= 0) fontSize = line.height / Font::system(1).lineHeight();
        PlacedText common;
        common.box = {x, y, shown.width, line.height};
        common.lineFontSize = fontSize;
        common.alignment = setting.alignment;
        emitPieces(shown, common, placement.pieces);
        placement.lines.push_back({line.begin, line.end, x, y, shown.width, line.height});
        y += line.height + setting.lineSpacing;
    }
    return placement;
}

std::optional<Rect> TextBlock::caretRect(const Placement& placement, std::size_t index) const {
    for (std::size_t i = 0; i < placement.lines.size(); ++i) {
        const Line& line = placement.lines[i];
        const bool last = i + 1 == placement.lines.size();
        if (index < line.begin || index > line.end) continue;
        // The end of a wrapped line is also the start of the next, and the caret belongs to the
        // next; before a newline it stays on this line. `last` is tested first because at the end
        // of the text `index` equals glyphs_.size() and must not be read.
        if (index == line.end && !last && glyphs_[index].codePoint != U'\n') continue;
        double x = line.x;
        for (std::size_t g = line.begin; g < index && g < glyphs_.size(); ++g) {
            if (glyphs_[g].codePoint != U'\n') x += glyphs_[g].advance;
        }
        return Rect{x, line.y, 0, line.height};
    }
    return std::nullopt;
}

}  // namespace sys
