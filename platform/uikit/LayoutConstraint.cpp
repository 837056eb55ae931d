/*
 * Stores layout constraints on the views that hold them, without solving them. Each view's list is
 * an associated object that owns its constraints, while a constraint points back to its holder and
 * items weakly, so no ownership cycle forms. Activating finds the closest common ancestor and adds
 * the constraint there; adding and removing change the list and the back pointer together.
 */
#include "platform/uikit/LayoutConstraint.h"

#include <algorithm>

#include "platform/uikit/View.h"

namespace sys {

namespace {

using ConstraintList = std::vector<std::shared_ptr<LayoutConstraint>>;

// What a view holds, kept on the view itself.
const char kHeldConstraints = 0;

// Null until the view is given its first constraint. The cast relies on addConstraint storing this
// exact list type under the key.
std::shared_ptr<ConstraintList> heldBy(const View& view) {
    return std::static_pointer_cast<ConstraintList>(view.associatedObject(&kHeldConstraints));
}

bool isAncestorOrSelf(const View& ancestor, const View& view) {
    for (std::shared_ptr<const View> at = view.shared_from_this(); at; at = at->superview()) {
        if (at.get() == &ancestor) return true;
    }
    return false;
}

// Climbs from `first`, so the first view that also contains `second` is the closest one. Null when
// the two share no ancestor.
std::shared_ptr<View> commonAncestor(const std::shared_ptr<View>& first,
                                     const std::shared_ptr<View>& second) {
    if (!second) return first;
    for (std::shared_ptr<View> at = first; at; at = at->superview()) {
        if (isAncestorOrSelf(*at, *second)) return at;
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<LayoutConstraint> LayoutConstraint::constraintWithItem(
    const std::shared_ptr<View>& first, LayoutAttribute firstAttribute, LayoutRelation relation,
    const std::shared_ptr<View>& second, LayoutAttribute secondAttribute, double multiplier,
    double constant) {
    auto constraint = Object::make<LayoutConstraint>();
    constraint->firstItem_ = first;
    constraint->firstAttribute_ = firstAttribute;
    constraint->relation_ = relation;
    constraint->secondItem_ = second;
    constraint->secondAttribute_ = secondAttribute;
    constraint->multiplier_ = multiplier;
    constraint->constant_ = constant;
    return constraint;
}

void LayoutConstraint::setActive(bool active) {
    if (!active) {
        if (const auto view = holder()) removeConstraint(*view, *this);
        return;
    }
    const auto first = firstItem();
    // A constraint already held stays where it is, even if its holder is not the closest ancestor.
    if (isActive() || !first) return;
    if (const auto ancestor = commonAncestor(first, secondItem())) {
        addConstraint(*ancestor, shared_from_this());
    }
}

std::vector<std::shared_ptr<LayoutConstraint>> LayoutConstraint::constraintsOf(const View& view) {
    const auto held = heldBy(view);
    // A copy, so a caller may add or remove constraints while looping over it.
    return held ? *held : ConstraintList{};
}

void LayoutConstraint::addConstraint(View& view,
                                     const std::shared_ptr<LayoutConstraint>& constraint) {
    if (!constraint) return;
    if (const auto before = constraint->holder()) {
        // Adding again to the same view keeps its place and makes no duplicate.
        if (before.get() == &view) return;
        removeConstraint(*before, *constraint);
    }
    auto held = heldBy(view);
    if (!held) {
        held = std::make_shared<ConstraintList>();
        view.setAssociatedObject(&kHeldConstraints, held);
    }
    held->push_back(constraint);
    constraint->holder_ = view.weak_from_this();
}

void LayoutConstraint::removeConstraint(View& view, const LayoutConstraint& constraint) {
    const auto held = heldBy(view);
    if (!held) return;
    const auto at = std::find_if(held->begin(), held->end(),
                                 [&](const auto& kept) { return kept.get() == &constraint; });
    if (at == held->end()) return;
    (*at)->holder_.reset();
    // This may drop the last reference and destroy the constraint, so its holder is cleared
    // beforehand and it is not touched afterwards.
    held->erase(at);
}

}  // namespace sys
