/*
 * Keeps a row of segments and one selected index, and turns the end of a touch into a selection
 * change. Insertions and removals shift the index so that it keeps naming the same segment;
 * kNoSegment stands for no selection. Getters and setters for one segment tolerate an index past
 * the end: reads give an empty result and writes do nothing. Drawing rectangles and hit testing
 * both split the bounds' width evenly by the segment count, so they agree on where a segment lies.
 */
#include "platform/uikit/SegmentedControl.h"

#include <algorithm>
#include <cmath>

namespace sys {

SegmentedControl::SegmentedControl(std::vector<std::string> titles) {
    for (std::string& title : titles) segments_.push_back({std::move(title), nullptr, true});
    // The segments must be in place first, because the width is measured from their titles.
    setFrame({0, 0, sizeThatFits({}).width, 29});
}

std::string SegmentedControl::titleForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() ? segments_[index].title : std::string();
}

void SegmentedControl::setTitle(std::string title, std::size_t index) {
    if (index < segments_.size()) segments_[index].title = std::move(title);
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() ? segments_[index].image : nullptr;
}

void SegmentedControl::setImage(ImagePtr image, std::size_t index) {
    if (index < segments_.size()) segments_[index].image = std::move(image);
}

void SegmentedControl::insertSegmentWithTitle(std::string title, std::size_t index, bool animated) {
    (void)animated;
    // An index past the end appends.
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index),
                     {std::move(title), nullptr, true});
    // A selection at or after the insertion point moves up with its segment: with 2 selected,
    // inserting at 1 makes it 3. kNoSegment is -1, below any index, so it stays put.
    if (selected_ >= static_cast<std::int64_t>(index)) ++selected_;
}

void SegmentedControl::insertSegmentWithImage(ImagePtr image, std::size_t index, bool animated) {
    (void)animated;
    index = std::min(index, segments_.size());
    segments_.insert(segments_.begin() + static_cast<std::ptrdiff_t>(index),
                     {{}, std::move(image), true});
    if (selected_ >= static_cast<std::int64_t>(index)) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(std::size_t index, bool animated) {
    (void)animated;
    if (index >= segments_.size()) return;
    segments_.erase(segments_.begin() + static_cast<std::ptrdiff_t>(index));
    const auto removed = static_cast<std::int64_t>(index);
    // Removing the selected segment selects nothing rather than a neighbour. With 3 selected,
    // removing 1 leaves 2. No event is sent in either case.
    if (selected_ == removed)
        selected_ = kNoSegment;
    else if (selected_ > removed)
        --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(std::size_t index) const {
    return index < segments_.size() && segments_[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, std::size_t index) {
    if (index < segments_.size()) segments_[index].enabled = enabled;
}

void SegmentedControl::setSelectedSegmentIndex(std::int64_t index) {
    selected_ =
        index >= 0 && index < static_cast<std::int64_t>(segments_.size()) ? index : kNoSegment;
}

void SegmentedControl::setTitleTextAttributes(std::optional<Font> font, std::optional<Color> color,
                                              ControlState state) {
    // Replaces the whole entry for the state, so an empty font or colour clears the one set
    // before.
    titleAttributes_[static_cast<unsigned>(state)] = {std::move(font), color};
}

std::optional<Font> SegmentedControl::titleFont(ControlState state) const {
    const auto attributes = valueForState(titleAttributes_, state);
    return attributes ? attributes->font : std::nullopt;
}

std::optional<Color> SegmentedControl::titleColor(ControlState state) const {
    const auto attributes = valueForState(titleAttributes_, state);
    return attributes ? attributes->color : std::nullopt;
}

Rect SegmentedControl::rectForSegmentAtIndex(std::size_t index) const {
    // This also rules out a control without segments, so the division below has a nonzero count.
    if (index >= segments_.size()) return {};
    const double width = bounds().width() / static_cast<double>(segments_.size());
    return {width * static_cast<double>(index), 0, width, bounds().height()};
}

std::int64_t SegmentedControl::segmentAtPoint(Point p) const {
    if (segments_.empty() || !bounds().contains(p)) return kNoSegment;
    const double width = bounds().width() / static_cast<double>(segments_.size());
    // Four segments in a width of 200 are 50 wide each, so x = 120 gives floor(2.4) = 2. The clamp
    // keeps a quotient that reaches the segment count in the last segment.
    const auto index = static_cast<std::int64_t>(std::floor(p.x / width));
    return std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(segments_.size()) - 1);
}

void SegmentedControl::endTracking(Point location) {
    const std::int64_t index = segmentAtPoint(location);
    // kNoSegment has to be ruled out first, as it cannot index the vector.
    if (index == kNoSegment || !segments_[static_cast<std::size_t>(index)].enabled) return;
    if (momentary_) {
        // The index is set just while the event is sent, so that handlers can read which segment
        // was tapped.
        selected_ = index;
        sendActions(ControlEvent::ValueChanged);
        selected_ = kNoSegment;
        return;
    }
    // Tapping the segment that is already selected sends nothing.
    if (index == selected_) return;
    selected_ = index;
    sendActions(ControlEvent::ValueChanged);
}

Size SegmentedControl::sizeThatFits(Size size) const {
    (void)size;
    const Font font = titleFont().value_or(Font::system(13));
    double widest = 0;
    for (const Segment& s : segments_) {
        // An image takes the place of the title when measuring.
        const double w = s.image ? s.image->size().width : Font::measure(s.title, font).width;
        widest = std::max(widest, w);
    }
    // Each segment gets the widest one's width plus 20: three segments with a widest of 40 need
    // (40 + 20) * 3 = 180.
    return {std::ceil((widest + 20) * static_cast<double>(segments_.size())), 29};
}

bool SegmentedControl::takesPrecedenceOver(const GestureRecognizer& recognizer) const {
    return isSingleTapElsewhere(recognizer);
}

std::string SegmentedControl::displayText() const {
    return selected_ == kNoSegment ? std::string()
                                   : titleForSegmentAtIndex(static_cast<std::size_t>(selected_));
}

}  // namespace sys
