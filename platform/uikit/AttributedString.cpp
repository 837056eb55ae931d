/*
 * Holds UTF-8 text beside a list of attribute runs counted in UTF-16 units. An attribute change
 * cuts the runs at both ends of its range, alters the runs between and joins equal neighbours
 * again. Measuring walks code points and runs together to give each glyph its font.
 */
#include "platform/uikit/AttributedString.h"

#include <algorithm>

namespace sys {

AttributedString::AttributedString(std::string text, std::optional<Font> font,
                                   std::optional<Color> color)
    : text_(std::move(text)), length_(TextRange::utf16Length(text_)) {
    // Empty text gets no run, so a run is never empty.
    if (length_ > 0) runs_.push_back({{0, length_}, std::move(font), color, std::nullopt});
}

// An index inside a run cuts it: [0, 10) at 4 becomes [0, 4) and [4, 10), and 1 is returned. The
// text's end gives the number of runs.
std::size_t AttributedString::splitAt(std::size_t index) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        if (run.range.location == index) return i;
        if (index > run.range.location && index < run.range.end()) {
            Run tail = run;
            tail.range = {index, run.range.end() - index};
            // Shortened before the insert, which may move the runs and leave this reference
            // dangling.
            run.range.length = index - run.range.location;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
            return i + 1;
        }
    }
    return runs_.size();
}

template <typename Apply>
void AttributedString::applyTo(TextRange range, Apply&& apply) {
    const std::size_t begin = std::min(range.location, length_);
    const std::size_t end = std::min(range.end(), length_);
    if (begin >= end) return;
    // The front is cut first: the second cut inserts only behind `first`, which stays valid. Range
    // 3 to 6 of ten units gives first 1 and last 2.
    const std::size_t first = splitAt(begin);
    const std::size_t last = splitAt(end);
    for (std::size_t i = first; i < last; ++i) apply(runs_[i]);
    mergeRuns();
}

void AttributedString::mergeRuns() {
    std::vector<Run> merged;
    for (Run& run : runs_) {
        // Neighbours adjoin, so adding the length is enough to join them.
        if (!merged.empty() && merged.back().font == run.font && merged.back().color == run.color &&
            merged.back().shadow == run.shadow)
            merged.back().range.length += run.range.length;
        else
            merged.push_back(std::move(run));
    }
    runs_ = std::move(merged);
}

void AttributedString::setFont(const Font& font, TextRange range) {
    applyTo(range, [&](Run& run) { run.font = font; });
}

void AttributedString::setColor(const Color& color, TextRange range) {
    applyTo(range, [&](Run& run) { run.color = color; });
}

void AttributedString::setShadow(const TextShadow& shadow, TextRange range) {
    applyTo(range, [&](Run& run) { run.shadow = shadow; });
}

// Returns null for an index at or past the end.
const AttributedString::Run* AttributedString::runAt(std::size_t index) const {
    for (const Run& run : runs_)
        if (index >= run.range.location && index < run.range.end()) return &run;
    return nullptr;
}

std::optional<Font> AttributedString::fontAt(std::size_t index) const {
    const Run* run = runAt(index);
    return run ? run->font : std::nullopt;
}

std::optional<Color> AttributedString::colorAt(std::size_t index) const {
    const Run* run = runAt(index);
    return run ? run->color : std::nullopt;
}

std::optional<TextShadow> AttributedString::shadowAt(std::size_t index) const {
    const Run* run = runAt(index);
    return run ? run->shadow : std::nullopt;
}

void AttributedString::append(const AttributedString& other) {
    for (Run run : other.runs_) {
        // Shifts by the old length, so length_ may grow only after the loop.
        run.range.location += length_;
        runs_.push_back(std::move(run));
    }
    text_ += other.text_;
    length_ += other.length_;
    // The last old run and the first new one may be equal.
    mergeRuns();
}

std::vector<TextLayout::Glyph> AttributedString::glyphs(const Font& defaultFont) const {
    std::vector<TextLayout::Glyph> out;
    const std::u32string codePoints = TextLayout::decodeUtf8(text_);
    out.reserve(codePoints.size());
    // The runs are in order and cover the text: walk them along with the code points.
    auto run = runs_.begin();
    std::size_t unit = 0;
    for (char32_t c : codePoints) {
        while (run != runs_.end() && unit >= run->range.end()) ++run;
        const Font& font = run != runs_.end() && run->font ? *run->font : defaultFont;
        out.push_back({c, TextLayout::advance(c, font.pointSize), font.lineHeight()});
        // A code point above 0xFFFF is a surrogate pair in UTF-16, so the character after it
        // starts two units on.
        unit += c > 0xFFFF ? 2 : 1;
    }
    return out;
}

Size AttributedString::boundingSize(Size maxSize, const Font& defaultFont,
                                    std::size_t maxLines) const {
    const auto lines = TextLayout::breakLines(glyphs(defaultFont), maxSize.width);
    return TextLayout::measure(lines, maxSize, lineSpacing_, maxLines);
}

}  // namespace sys
