/*
 * Describes an animation of a single key path between two optional end values. The timing comes
 * from the base class, and valueAt combines it with the end values when asked for a moment.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/uikit/LayerAnimation.h"

namespace sys {

// Moves one key path ("position", "transform.scale", "opacity", ...) from one value to
// another.
class BasicAnimation : public LayerAnimation {
public:
    BasicAnimation() = default;
    explicit BasicAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    static std::shared_ptr<BasicAnimation> withKeyPath(std::string keyPath) {
        return std::make_shared<BasicAnimation>(std::move(keyPath));
    }

    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }
    const std::optional<AnimationValue>& fromValue() const { return from_; }
    void setFromValue(std::optional<AnimationValue> v) { from_ = std::move(v); }
    const std::optional<AnimationValue>& toValue() const { return to_; }
    void setToValue(std::optional<AnimationValue> v) { to_ = std::move(v); }
    // With a from value and no to value: to = from + by.
    const std::optional<AnimationValue>& byValue() const { return by_; }
    void setByValue(std::optional<AnimationValue> v) { by_ = std::move(v); }

    // Empty for another key path, when the base gives no progress for `elapsed`, or when no end
    // value can be found. A by value counts only without a to value: from 10 and by 5 end at 15,
    // but with to 12 they end at 12.
    std::optional<AnimationValue> valueAt(std::string_view keyPath, double elapsed) const override;
    bool animatesKeyPath(std::string_view keyPath) const override { return keyPath == keyPath_; }

private:
    std::string keyPath_;
    std::optional<AnimationValue> from_;
    std::optional<AnimationValue> to_;
    std::optional<AnimationValue> by_;
};

}  // namespace sys
