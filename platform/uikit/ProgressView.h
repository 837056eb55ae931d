/*
 * Declares a bar that keeps its progress, style, tints and images, and answers the geometry of its
 * filled part. Progress starts at 0 and changes only through setProgress, which holds it in range,
 * so filledRect can multiply by it unchecked. The appearance values are plain storage: neither
 * filledRect nor sizeThatFits reads them.
 */
#pragma once

#include <optional>

#include "platform/uikit/View.h"

namespace sys {

enum class ProgressViewStyle { Default, Bar };

// A horizontal bar filled to `progress` (0..1).
class ProgressView : public View {
public:
    explicit ProgressView(ProgressViewStyle style = ProgressViewStyle::Default);
    // Takes the frame as given, where the style constructor sets 150 by 2.
    explicit ProgressView(Rect frame);

    ProgressViewStyle progressViewStyle() const { return style_; }
    void setProgressViewStyle(ProgressViewStyle style) { style_ = style; }
    double progress() const { return progress_; }
    // Clamped to 0..1.
    void setProgress(double progress, bool animated = false);
    std::optional<Color> progressTintColor() const { return progressTint_; }
    void setProgressTintColor(std::optional<Color> c) { progressTint_ = c; }
    std::optional<Color> trackTintColor() const { return trackTint_; }
    void setTrackTintColor(std::optional<Color> c) { trackTint_ = c; }
    ImagePtr progressImage() const { return progressImage_; }
    void setProgressImage(ImagePtr image) { progressImage_ = std::move(image); }
    ImagePtr trackImage() const { return trackImage_; }
    void setTrackImage(ImagePtr image) { trackImage_ = std::move(image); }

    // The filled part, in this view's coordinates.
    Rect filledRect() const;
    Size sizeThatFits(Size size) const override;

protected:
    std::string describeExtra() const override;

private:
    ProgressViewStyle style_;
    double progress_ = 0;
    // Empty until a colour is set; setting an empty value clears it again.
    std::optional<Color> progressTint_;
    std::optional<Color> trackTint_;
    ImagePtr progressImage_;
    ImagePtr trackImage_;
};

}  // namespace sys
