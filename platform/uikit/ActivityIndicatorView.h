/*
 * Declares a spinner view whose start and stop calls flip a flag and, depending on
 * hidesWhenStopped, its visibility. The style determines the natural size.
 */
#pragma once

#include <optional>

#include "platform/uikit/View.h"

namespace sys {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// A spinner. Stopped at first; with hidesWhenStopped (the default) it is hidden while stopped.
class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(
        ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    // Keeps the given frame instead of the style's size, and uses the White style.
    explicit ActivityIndicatorView(Rect frame);

    ActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> color) { color_ = color; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

    Size sizeThatFits(Size size) const override;

protected:
    std::string describeExtra() const override { return animating_ ? "animating" : ""; }

private:
    ActivityIndicatorViewStyle style_;
    // Empty until setColor gives one, and can be emptied again the same way.
    std::optional<Color> color_;
    bool hidesWhenStopped_ = true;
    // Change it through startAnimating and stopAnimating, which also update the hidden state.
    bool animating_ = false;
};

}  // namespace sys
