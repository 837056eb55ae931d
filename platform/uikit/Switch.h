/*
 * Declares a control that holds one boolean and three optional tints. Its size is a constant: both
 * setFrame and sizeThatFits answer with kSize, so layout code can move a switch but not stretch
 * it. The state changes through setOn, which endTracking also uses before it sends the event.
 */
#pragma once

#include <optional>

#include "platform/uikit/Control.h"

namespace sys {

// An on/off switch. A tap flips it and sends ValueChanged; setOn does not.
class Switch : public Control {
public:
    static constexpr Size kSize{51, 31};

    Switch();
    // Only the frame's origin matters; its size gives way to kSize.
    explicit Switch(Rect frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    // An empty optional means that no tint was set.
    std::optional<Color> onTintColor() const { return onTint_; }
    void setOnTintColor(std::optional<Color> color) { onTint_ = color; }
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> color) { tint_ = color; }
    std::optional<Color> thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(std::optional<Color> color) { thumbTint_ = color; }

    // A switch always has its own size.
    void setFrame(Rect frame) override;
    Size sizeThatFits(Size size) const override;
    bool takesPrecedenceOver(const GestureRecognizer& recognizer) const override;

protected:
    void endTracking(Point location) override;
    std::string describeExtra() const override;

private:
    bool on_ = false;
    std::optional<Color> onTint_;
    std::optional<Color> tint_;
    std::optional<Color> thumbTint_;
};

}  // namespace sys
