/*
 * Interpolates and adds animated values as plain component lists, treating two values as the same
 * kind when their lists have equal length.
 */
#include "platform/uikit/AnimationValue.h"

namespace sys {

AnimationValue::AnimationValue(const Value& v) {
    if (v.isNumber()) c_ = {v.asDouble()};
}

AffineTransform AnimationValue::asTransform() const {
    // Too few components give a default transform rather than a partly filled one.
    if (c_.size() < 6) return {};
    return {c_[0], c_[1], c_[2], c_[3], c_[4], c_[5]};
}

AnimationValue AnimationValue::interpolate(const AnimationValue& a, const AnimationValue& b,
                                           double t) {
    if (a.c_.size() != b.c_.size()) return t >= 1 ? b : a;
    AnimationValue out;
    out.c_.resize(a.c_.size());
    for (std::size_t i = 0; i < a.c_.size(); ++i) out.c_[i] = a.c_[i] + (b.c_[i] - a.c_[i]) * t;
    return out;
}

AnimationValue AnimationValue::add(const AnimationValue& a, const AnimationValue& b) {
    // With different lengths the second value is ignored.
    if (a.c_.size() != b.c_.size()) return a;
    AnimationValue out = a;
    for (std::size_t i = 0; i < a.c_.size(); ++i) out.c_[i] += b.c_[i];
    return out;
}

}  // namespace sys
