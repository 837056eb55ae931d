#pragma once

#include <map>

#include "platform/uikit/Control.h"
#include "platform/uikit/SliderTrack.h"

namespace sys {

// Two thumbs on one track choosing a range [lowerValue, upperValue] within
// [minimumValue, maximumValue], at least minimumRange wide. A drag moves the thumb nearer the
// finger and sends ValueChanged (with every move when continuous, else once at the end).
class RangeSlider : public Control {
public:
    static constexpr double kThumbSize = SliderTrack::kThumbSize;

    RangeSlider() = default;
    explicit RangeSlider(Rect frame);

    double minimumValue() const { return minimum_; }
    void setMinimumValue(double v);
    double maximumValue() const { return maximum_; }
    void setMaximumValue(double v);
    double minimumRange() const { return minimumRange_; }
    void setMinimumRange(double range);
    double lowerValue() const { return lower_; }
    // Kept within [minimumValue, upperValue - minimumRange].
    void setLowerValue(double v);
    double upperValue() const { return upper_; }
    // Kept within [lowerValue + minimumRange, maximumValue].
    void setUpperValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }

    // Pictures in place of the drawn track and thumbs (none: drawn). The track pictures are
    // stretched along the track (give them cap insets); the whole track shows the background,
    // the part between the thumbs the track picture.
    ImagePtr trackBackgroundImage() const { return trackBackgroundImage_; }
    void setTrackBackgroundImage(ImagePtr image) { trackBackgroundImage_ = std::move(image); }
    ImagePtr trackImage() const { return trackImage_; }
    void setTrackImage(ImagePtr image) { trackImage_ = std::move(image); }
    void setLowerHandleImage(ImagePtr image, ControlState state = ControlState::Normal);
    ImagePtr lowerHandleImage(ControlState state = ControlState::Normal) const;
    void setUpperHandleImage(ImagePtr image, ControlState state = ControlState::Normal);
    ImagePtr upperHandleImage(ControlState state = ControlState::Normal) const;

    Rect lowerThumbRect() const;
    Rect upperThumbRect() const;
    double valueForX(double x) const;

    bool takesPrecedenceOver(const GestureRecognizer& recognizer) const override;

protected:
    bool beginTracking(Point location) override;
    bool continueTracking(Point location) override;
    void endTracking(Point location) override;
    std::string describeExtra() const override;

private:
    enum class Thumb { None, Lower, Upper };
    SliderTrack geometry() const { return {minimum_, maximum_, bounds()}; }
    void track(Point location);
    void clampValues();
    double effectiveMinimumRange() const;

    double minimum_ = 0;
    double maximum_ = 1;
    double minimumRange_ = 0;
    double lower_ = 0;
    double upper_ = 1;
    bool continuous_ = true;
    Thumb dragging_ = Thumb::None;
    ImagePtr trackBackgroundImage_;
    ImagePtr trackImage_;
    std::map<unsigned, ImagePtr> lowerHandleImages_;
    std::map<unsigned, ImagePtr> upperHandleImages_;
    double lowerAtBegin_ = 0;
    double upperAtBegin_ = 0;
};

}  // namespace sys
