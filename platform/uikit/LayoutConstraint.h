#pragma once

#include <memory>
#include <vector>

#include "platform/uikit/Object.h"

namespace sys {

class View;

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY
};
enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

// A relation between attributes of two views: first = second * multiplier + constant. Views
// are laid out by their frames here, so a constraint is kept, not solved: it is held by the
// view it was added to, or, once activated, by the closest common ancestor of its items.
class LayoutConstraint : public Object, public std::enable_shared_from_this<LayoutConstraint> {
public:
    // `second` may be none (a width or height of its own).
    static std::shared_ptr<LayoutConstraint> constraintWithItem(const std::shared_ptr<View>& first,
                                                                LayoutAttribute firstAttribute,
                                                                LayoutRelation relation,
                                                                const std::shared_ptr<View>& second,
                                                                LayoutAttribute secondAttribute,
                                                                double multiplier, double constant);

    std::shared_ptr<View> firstItem() const { return firstItem_.lock(); }
    LayoutAttribute firstAttribute() const { return firstAttribute_; }
    LayoutRelation relation() const { return relation_; }
    std::shared_ptr<View> secondItem() const { return secondItem_.lock(); }
    LayoutAttribute secondAttribute() const { return secondAttribute_; }
    double multiplier() const { return multiplier_; }
    double constant() const { return constant_; }
    void setConstant(double constant) { constant_ = constant; }

    // Active while a view holds it.
    bool isActive() const { return holder() != nullptr; }
    // On: held by the closest common ancestor of its items (it stays inactive when they share
    // none). Off: let go by the view that holds it.
    void setActive(bool active);
    // The view that holds it, if any.
    std::shared_ptr<View> holder() const { return holder_.lock(); }

    // The constraints a view holds, in the order they were added.
    static std::vector<std::shared_ptr<LayoutConstraint>> constraintsOf(const View& view);
    // `view` holds `constraint` (taken from the view that held it before).
    static void addConstraint(View& view, const std::shared_ptr<LayoutConstraint>& constraint);
    static void removeConstraint(View& view, const LayoutConstraint& constraint);

private:
    std::weak_ptr<View> firstItem_;
    LayoutAttribute firstAttribute_ = LayoutAttribute::NotAnAttribute;
    LayoutRelation relation_ = LayoutRelation::Equal;
    std::weak_ptr<View> secondItem_;
    LayoutAttribute secondAttribute_ = LayoutAttribute::NotAnAttribute;
    double multiplier_ = 1;
    double constant_ = 0;
    std::weak_ptr<View> holder_;
};

}  // namespace sys
