#pragma once

#include <string>
#include <vector>

#include "platform/uikit/LayerAnimation.h"

namespace sys {

// Moves one key path through a list of values, or along a path of points, at key times
// (fractions of the duration; evenly spread when not given).
class KeyframeAnimation : public LayerAnimation {
public:
    KeyframeAnimation() = default;
    explicit KeyframeAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    static std::shared_ptr<KeyframeAnimation> withKeyPath(std::string keyPath) {
        return std::make_shared<KeyframeAnimation>(std::move(keyPath));
    }

    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }
    const std::vector<AnimationValue>& values() const { return values_; }
    void setValues(std::vector<AnimationValue> values) { values_ = std::move(values); }
    // A path of points overrides the values.
    const std::vector<Point>& path() const { return path_; }
    void setPath(std::vector<Point> path) { path_ = std::move(path); }
    const std::vector<double>& keyTimes() const { return keyTimes_; }
    void setKeyTimes(std::vector<double> times) { keyTimes_ = std::move(times); }

    std::optional<AnimationValue> valueAt(std::string_view keyPath, double elapsed) const override;
    bool animatesKeyPath(std::string_view keyPath) const override { return keyPath == keyPath_; }

private:
    std::string keyPath_;
    std::vector<AnimationValue> values_;
    std::vector<Point> path_;
    std::vector<double> keyTimes_;
};

}  // namespace sys
