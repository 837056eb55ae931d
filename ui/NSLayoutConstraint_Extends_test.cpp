/*
 * Checks which view ends up holding a constraint after the helper has run, using small view trees
 * built by hand. These constraints have setActive, so the helper takes its activation branch and
 * the view passed to it plays no part. Activation looks for an ancestor shared by both items,
 * whereas addConstraint, called directly in the last test, uses the view it is given.
 */
#include "ui/NSLayoutConstraint_Extends.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/uikit/LayoutConstraint.h"
#include "platform/uikit/View.h"

namespace {

TEST(NSLayoutConstraintExtendsTest, ActivatesTheConstraintOnTheClosestCommonAncestor) {
    const auto screen = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 568});
    const auto card = std::make_shared<sys::View>(sys::Rect{0, 0, 320, 100});
    const auto title = std::make_shared<sys::View>(sys::Rect{10, 10, 200, 20});
    const auto edit = std::make_shared<sys::View>(sys::Rect{260, 10, 50, 20});
    // Both labels need card as their parent before activation, because the holder is found by
    // walking this tree.
    screen->addSubview(card);
    card->addSubview(title);
    card->addSubview(edit);

    // Reads as edit.leading = title.trailing * 1 + 45. Only the holder is checked, so the frames
    // do not affect the result.
    const auto room = sys::LayoutConstraint::constraintWithItem(
        edit, sys::LayoutAttribute::Leading, sys::LayoutRelation::Equal, title,
        sys::LayoutAttribute::Trailing, 1, 45);
    // Passes screen on purpose, although card is the closer ancestor, so that the two possible
    // holders can be told apart.
    setAcitveAvoidVersionCrashWithView(*room, *screen);

    EXPECT_TRUE(room->isActive());
    EXPECT_EQ(room->holder(), card) << "held where both items live, not by the view passed";
    EXPECT_EQ(sys::LayoutConstraint::constraintsOf(*card).size(), 1u);
    EXPECT_TRUE(sys::LayoutConstraint::constraintsOf(*screen).empty());

    // A second call changes nothing; switching it off lets it go.
    setAcitveAvoidVersionCrashWithView(*room, *screen);
    EXPECT_EQ(sys::LayoutConstraint::constraintsOf(*card).size(), 1u);
    room->setActive(false);
    EXPECT_FALSE(room->isActive());
    EXPECT_TRUE(sys::LayoutConstraint::constraintsOf(*card).empty());
}

TEST(NSLayoutConstraintExtendsTest, AConstraintOnOneViewIsHeldByThatView) {
    const auto label = std::make_shared<sys::View>(sys::Rect{0, 0, 100, 20});
    // With no second item the constant stands alone, giving a width of 100, and the closest common
    // ancestor is the label itself.
    const auto width = sys::LayoutConstraint::constraintWithItem(
        label, sys::LayoutAttribute::Width, sys::LayoutRelation::Equal, nullptr,
        sys::LayoutAttribute::NotAnAttribute, 1, 100);
    setAcitveAvoidVersionCrashWithView(*width, *label);
    EXPECT_EQ(width->holder(), label);
}

TEST(NSLayoutConstraintExtendsTest, ItemsWithoutACommonAncestorStayInactive) {
    const auto left = std::make_shared<sys::View>(sys::Rect{0, 0, 10, 10});
    const auto right = std::make_shared<sys::View>(sys::Rect{0, 0, 10, 10});
    const auto apart = sys::LayoutConstraint::constraintWithItem(left, sys::LayoutAttribute::Width,
                                                                 sys::LayoutRelation::Equal, right,
                                                                 sys::LayoutAttribute::Width, 1, 0);
    setAcitveAvoidVersionCrashWithView(*apart, *left);
    // Without a shared ancestor, activation leaves the constraint inactive and does not fall back
    // to the view passed in.
    EXPECT_FALSE(apart->isActive());

    // Added by hand, a view holds it whatever its items; adding it elsewhere moves it.
    sys::LayoutConstraint::addConstraint(*left, apart);
    EXPECT_EQ(apart->holder(), left);
    sys::LayoutConstraint::addConstraint(*right, apart);
    EXPECT_EQ(apart->holder(), right);
    // A constraint has one holder at a time, so adding it to right must also remove it from left's
    // list.
    EXPECT_TRUE(sys::LayoutConstraint::constraintsOf(*left).empty());
}

}  // namespace
