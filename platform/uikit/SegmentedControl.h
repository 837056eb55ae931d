#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Control.h"
#include "platform/uikit/Font.h"

namespace sys {

// A row of equally wide segments, each with a title or an image. A tap on another segment
// selects it and sends ValueChanged; setting the index does not.
class SegmentedControl : public Control {
public:
    static constexpr std::int64_t kNoSegment = -1;

    SegmentedControl() = default;
    explicit SegmentedControl(std::vector<std::string> titles);

    std::size_t numberOfSegments() const { return segments_.size(); }
    std::string titleForSegmentAtIndex(std::size_t index) const;
    void setTitle(std::string title, std::size_t index);
    ImagePtr imageForSegmentAtIndex(std::size_t index) const;
    void setImage(ImagePtr image, std::size_t index);
    void insertSegmentWithTitle(std::string title, std::size_t index, bool animated = false);
    void insertSegmentWithImage(ImagePtr image, std::size_t index, bool animated = false);
    void removeSegmentAtIndex(std::size_t index, bool animated = false);
    void removeAllSegments();
    bool isEnabledForSegmentAtIndex(std::size_t index) const;
    void setEnabled(bool enabled, std::size_t index);
    using Control::setEnabled;

    // kNoSegment when none is selected; an index out of range selects none.
    std::int64_t selectedSegmentIndex() const { return selected_; }
    void setSelectedSegmentIndex(std::int64_t index);
    // A momentary control does not keep its selection after a tap.
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> color) { tint_ = color; }
    // Title font and colour per state (falling back to Normal).
    void setTitleTextAttributes(std::optional<Font> font, std::optional<Color> color,
                                ControlState state = ControlState::Normal);
    std::optional<Font> titleFont(ControlState state = ControlState::Normal) const;
    std::optional<Color> titleColor(ControlState state = ControlState::Normal) const;

    // The segment under a point in this view's coordinates, or kNoSegment.
    std::int64_t segmentAtPoint(Point p) const;
    Rect rectForSegmentAtIndex(std::size_t index) const;

    Size sizeThatFits(Size size) const override;
    bool takesPrecedenceOver(const GestureRecognizer& recognizer) const override;
    std::string displayText() const override;

protected:
    void endTracking(Point location) override;

private:
    struct Segment {
        std::string title;
        ImagePtr image;
        bool enabled = true;
    };
    struct TitleAttributes {
        std::optional<Font> font;
        std::optional<Color> color;
    };

    std::vector<Segment> segments_;
    std::int64_t selected_ = kNoSegment;
    bool momentary_ = false;
    std::optional<Color> tint_;
    std::map<unsigned, TitleAttributes> titleAttributes_;
};

}  // namespace sys
