#pragma once

#include <map>
#include <optional>

#include "platform/uikit/Control.h"
#include "platform/uikit/SliderTrack.h"

namespace sys {

// A thumb on a horizontal track between minimumValue and maximumValue. Dragging the thumb
// changes the value and sends ValueChanged (with every move when continuous, else once at the
// end); setValue does not.
class Slider : public Control {
public:
    static constexpr double kThumbSize = SliderTrack::kThumbSize;
    static constexpr double kTrackHeight = 2;

    Slider() = default;
    explicit Slider(Rect frame);

    double value() const { return value_; }
    // Clamped to the range.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return minimum_; }
    void setMinimumValue(double v);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    std::optional<Color> minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(std::optional<Color> c) { minTint_ = c; }
    std::optional<Color> maximumTrackTintColor() const { return maxTint_; }
    void setMaximumTrackTintColor(std::optional<Color> c) { maxTint_ = c; }
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> c) { thumbTint_ = c; }
    void setThumbImage(ImagePtr image, ControlState state = ControlState::Normal);
    ImagePtr thumbImage(ControlState state = ControlState::Normal) const;

    // The track's rectangle in `bounds`: as wide as them, kTrackHeight high, centred on
    // their height. Subclasses may draw a thicker or shorter track; the thumb travels along it.
    virtual Rect trackRectForBounds(Rect bounds) const;
    // Where the thumb is, in this view's coordinates.
    Rect thumbRect() const;
    // The value a finger at `x` (this view's coordinates) asks for.
    double valueForX(double x) const;

    Size sizeThatFits(Size size) const override;
    bool takesPrecedenceOver(const GestureRecognizer& recognizer) const override;

protected:
    bool beginTracking(Point location) override;
    bool continueTracking(Point location) override;
    void endTracking(Point location) override;
    std::string describeExtra() const override;

private:
    SliderTrack geometry() const { return {minimum_, maximum_, trackRectForBounds(bounds())}; }
    void track(Point location);

    double value_ = 0;
    double minimum_ = 0;
    double maximum_ = 1;
    bool continuous_ = true;
    double valueAtBegin_ = 0;
    std::optional<Color> minTint_;
    std::optional<Color> maxTint_;
    std::optional<Color> thumbTint_;
    std::map<unsigned, ImagePtr> thumbImages_;
};

}  // namespace sys
