#pragma once

#include <memory>

#include "platform/uikit/LayoutConstraint.h"
#include "platform/uikit/View.h"

// Puts a constraint to work on any version of the toolkit: a constraint that understands
// activation is activated; one that does not is added to `view`.
template <class Constraint>
void setAcitveAvoidVersionCrashWithView(Constraint& constraint, sys::View& view) {
    if constexpr (requires { constraint.setActive(true); }) {
        constraint.setActive(true);
    } else {
        sys::LayoutConstraint::addConstraint(view, constraint.shared_from_this());
    }
}
