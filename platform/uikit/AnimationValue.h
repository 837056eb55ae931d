#pragma once

#include <vector>

#include "platform/foundation/Value.h"
#include "platform/uikit/Color.h"
#include "platform/uikit/Geometry.h"

namespace sys {

// A value a layer animation moves between: a number, point, size, rectangle, colour or
// transform, kept as its components so that any two of the same kind interpolate.
class AnimationValue {
public:
    AnimationValue() = default;
    AnimationValue(double v) : c_{v} {}
    AnimationValue(int v) : c_{static_cast<double>(v)} {}
    AnimationValue(Point p) : c_{p.x, p.y} {}
    AnimationValue(Size s) : c_{s.width, s.height} {}
    AnimationValue(Rect r) : c_{r.x(), r.y(), r.width(), r.height()} {}
    AnimationValue(Color c) : c_{c.red, c.green, c.blue, c.alpha} {}
    AnimationValue(AffineTransform t) : c_{t.a, t.b, t.c, t.d, t.tx, t.ty} {}
    // A number; anything else is empty.
    explicit AnimationValue(const Value& v);

    bool empty() const { return c_.empty(); }
    const std::vector<double>& components() const { return c_; }
    double asDouble() const { return component(0); }
    Point asPoint() const { return {component(0), component(1)}; }
    Size asSize() const { return {component(0), component(1)}; }
    Rect asRect() const { return {component(0), component(1), component(2), component(3)}; }
    Color asColor() const { return {component(0), component(1), component(2), component(3)}; }
    AffineTransform asTransform() const;

    // Component-wise a + (b - a) * t; when the kinds differ, `b` from t >= 1 and `a` before.
    static AnimationValue interpolate(const AnimationValue& a, const AnimationValue& b, double t);
    // Component-wise a + b (for by-values).
    static AnimationValue add(const AnimationValue& a, const AnimationValue& b);

    friend bool operator==(const AnimationValue&, const AnimationValue&) = default;

private:
    double component(std::size_t i) const { return i < c_.size() ? c_[i] : 0; }
    std::vector<double> c_;
};

}  // namespace sys
