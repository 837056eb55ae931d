/*
 * Checks the geometry, hit testing, hierarchy and layout of plain views. Small trees are built by
 * hand, changed through the public setters, and compared with numbers that can be worked out on
 * paper. Geometry takes effect as soon as a setter returns, whereas layout is deferred until the
 * run loop turns or layoutIfNeeded() asks for it.
 */
#include "platform/uikit/View.h"

#include <gtest/gtest.h>

#include <numbers>

#include "testing/SandboxTest.h"

namespace sys {
namespace {

class ViewTest : public testing::SandboxTest {};

// A tolerance is needed because sevenths and a rotation by pi / 2 have no exact value in a double.
void expectNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

void expectNear(Rect a, Rect b) {
    expectNear(a.origin, b.origin);
    EXPECT_NEAR(a.width(), b.width(), 1e-9);
    EXPECT_NEAR(a.height(), b.height(), 1e-9);
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    // The superview grows from 100 x 100 to 200 x 160; the child sits at (10, 20, 30, 40).
    struct Case {
        unsigned mask;
        Rect expected;
    };
    // The width has 100 points to give out and the height 60. With only the left margin flexible,
    // x becomes 10 + 100 = 110. With top margin and height flexible, 20 and 40 share the 60 points
    // as 1:2, giving y = 20 + 20 = 40 and height = 40 + 40 = 80.
    const Case cases[] = {
        {AutoresizingNone, {10, 20, 30, 40}},
        {AutoresizingFlexibleWidth, {10, 20, 130, 40}},
        {AutoresizingFlexibleLeftMargin, {110, 20, 30, 40}},
        {AutoresizingFlexibleRightMargin, {10, 20, 30, 40}},
        {AutoresizingFlexibleHeight | AutoresizingFlexibleTopMargin, {10, 40, 30, 80}},
        // Both margins flexible: 10 and 60 share the 100 points (1:6), so the view keeps its
        // relative place.
        {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin,
         {10 + 100.0 / 7, 20, 30, 40}},
        // Left margin 10 and width 30 share 100 points as 1:3.
        {AutoresizingFlexibleLeftMargin | AutoresizingFlexibleWidth, {35, 20, 105, 40}},
        {AutoresizingFlexibleBottomMargin, {10, 20, 30, 40}},
    };
    for (const Case& c : cases) {
        auto parent = View::make<View>(Rect{0, 0, 100, 100});
        auto child = View::make<View>(Rect{10, 20, 30, 40});
        child->setAutoresizingMask(c.mask);
        // The child has to be in place before the parent is resized, since the change in the
        // parent's size is what gets shared out.
        parent->addSubview(child);
        parent->setFrame({0, 0, 200, 160});
        SCOPED_TRACE(c.mask);
        expectNear(child->frame(), c.expected);
    }
}

TEST_F(ViewTest, AutoresizingCanBeTurnedOffAndReachesGrandchildren) {
    auto parent = View::make<View>(Rect{0, 0, 100, 100});
    auto child = View::make<View>(Rect{0, 0, 100, 100});
    auto grandchild = View::make<View>(Rect{0, 0, 50, 50});
    child->setAutoresizingMask(AutoresizingFlexibleWidth);
    grandchild->setAutoresizingMask(AutoresizingFlexibleWidth);
    parent->addSubview(child);
    child->addSubview(grandchild);
    // Setting the bounds resizes the children just as setting the frame does. The child gains 50
    // and hands the same 50 on, so the grandchild goes from 50 to 100.
    parent->setBounds({0, 0, 150, 100});
    EXPECT_EQ(child->frame().width(), 150);
    EXPECT_EQ(grandchild->frame().width(), 100);
    // The flag belongs to the parent: the child keeps its flexible mask and still stays at 150.
    parent->setAutoresizesSubviews(false);
    parent->setBounds({0, 0, 300, 100});
    EXPECT_EQ(child->frame().width(), 150);
}

TEST_F(ViewTest, TransformKeepsCenterAndBoundsAndReportsTheBoundingFrame) {
    auto view = View::make<View>(Rect{100, 100, 40, 20});
    view->setTransform(AffineTransform::scale(2, 3));
    // The centre (120, 110) is fixed and 40 x 20 becomes 80 x 60, so the origin is (120 - 40, 110
    // - 30).
    expectNear(view->frame(), {80, 80, 80, 60});
    EXPECT_EQ(view->bounds().size, (Size{40, 20}));
    expectNear(view->center(), {120, 110});
    view->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
    // A new transform replaces the old one. The box is 20 x 40, the bounds turned by a quarter; on
    // top of the earlier scaling it would have been 60 x 80.
    expectNear(view->frame(), {110, 90, 20, 40});
    // Moving the frame of a transformed view moves it without resizing its bounds.
    view->setFrame({0, 0, 20, 40});
    expectNear(view->center(), {10, 20});
    EXPECT_EQ(view->bounds().size, (Size{40, 20}));
}

TEST_F(ViewTest, ConvertsThroughOffsetsBoundsOriginsAndTransforms) {
    auto root = View::make<View>(Rect{0, 0, 320, 568});
    auto a = View::make<View>(Rect{10, 20, 200, 200});
    auto b = View::make<View>(Rect{5, 5, 100, 100});
    auto c = View::make<View>(Rect{0, 0, 50, 50});
    root->addSubview(a);
    a->addSubview(b);
    root->addSubview(c);
    // Each level adds its origin: 1 + 5 + 10 = 16 and 2 + 5 + 20 = 27. A null target means the top
    // of the tree, which matches root here because root lies at the origin.
    expectNear(b->convertPoint({1, 2}, nullptr), {16, 27});
    expectNear(b->convertPoint({1, 2}, root.get()), {16, 27});
    expectNear(root->convertPoint({16, 27}, b.get()), {1, 2});
    // Neither view contains the other, so the point goes up to their common ancestor and down
    // again.
    expectNear(b->convertPoint({0, 0}, c.get()), {15, 25});
    // Scrolling a (bounds origin 0, 50) moves its content up.
    a->setBounds({0, 50, 200, 200});
    expectNear(b->convertPoint({0, 0}, nullptr), {15, -25});
    expectNear(b->convertPointFrom({15, -25}, nullptr), {0, 0});
    // Scaling a by 2 about its centre (110, 120).
    a->setBounds({0, 0, 200, 200});
    a->setTransform(AffineTransform::scale(2, 2));
    // At twice the size a measures 400 x 400 around (110, 120), which puts its corner at (-90,
    // -80). The offset 5 of b is doubled to 10.
    expectNear(b->convertPoint({0, 0}, nullptr), {-90 + 10, -80 + 10});
    expectNear(b->convertRect({0, 0, 10, 10}, nullptr), {-80, -70, 20, 20});
    expectNear(b->convertRectFrom({-80, -70, 20, 20}, nullptr), {0, 0, 10, 10});
}

TEST_F(ViewTest, HitTestFindsTheDeepestTopmostInteractiveView) {
    auto root = View::make<View>(Rect{0, 0, 320, 568});
    auto back = View::make<View>(Rect{0, 0, 200, 200});
    auto front = View::make<View>(Rect{50, 50, 100, 100});
    auto inner = View::make<View>(Rect{10, 10, 20, 20});
    auto outside = View::make<View>(Rect{150, 150, 100, 100});  // sticks out of `back`
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(inner);
    back->addSubview(outside);
    struct Case {
        Point p;
        View* expected;
    };
    // Points are in root's coordinates: inner covers 60 to 80 on both axes, being at 10 inside a
    // view at 50. The last point lies beyond root's width of 320, so not even root is hit.
    const Case cases[] = {{{5, 5}, back.get()},     {{55, 55}, front.get()},
                          {{65, 65}, inner.get()},  {{180, 180}, outside.get()},
                          {{220, 220}, root.get()},  // outside `back`, so `outside` is missed
                          {{400, 10}, nullptr}};
    for (const Case& c : cases) {
        auto hit = root->hitTest(c.p);
        EXPECT_EQ(hit.get(), c.expected) << c.p.x << "," << c.p.y;
    }
    // The changes add up. Each one takes the view on top out of the search in a different way, so
    // the hit falls to the next one below.
    inner->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({65, 65}).get(), front.get());
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({65, 65}).get(), back.get());
    back->setAlpha(0);
    EXPECT_EQ(root->hitTest({65, 65}).get(), root.get());
}

TEST_F(ViewTest, HierarchyOperationsKeepOrderAndOneSuperview) {
    auto parent = View::make<View>();
    auto other = View::make<View>();
    auto a = View::make<View>(), b = View::make<View>(), c = View::make<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    parent->insertSubviewBelow(c, a.get());
    // The list runs from back to front, so the last view is drawn on top.
    EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{c, a, b}));
    // The view is already a child here: it is moved, not listed twice.
    parent->insertSubviewAbove(c, a.get());
    EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{a, c, b}));
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{c, b, a}));
    parent->sendSubviewToBack(b.get());
    EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{b, c, a}));
    // Adding a view elsewhere takes it out of its former superview first.
    other->addSubview(c);
    EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{b, a}));
    EXPECT_EQ(c->superview(), other);
    a->addSubview(parent);  // would make a cycle: ignored
    EXPECT_EQ(parent->superview(), nullptr);
    a->removeFromSuperview();
    EXPECT_EQ(parent->subviews(), (std::vector<ViewPtr>{b}));
    EXPECT_EQ(a->superview(), nullptr);
}

TEST_F(ViewTest, FindsByTagIdentifierAndClassAndLaysOutOnTheRunLoop) {
    struct Counting : View {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto root = View::make<View>();
    auto counting = View::make<Counting>();
    counting->setTag(7);
    counting->setAccessibilityIdentifier("box");
    root->addSubview(counting);
    EXPECT_EQ(root->viewWithTag(7), counting);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
    EXPECT_EQ(root->findByIdentifier("box"), counting);
    EXPECT_EQ(root->findFirst<Counting>(), counting);

    // A new view starts out needing layout, and gets it although the tree is in no window.
    loop().runUntilIdle();
    EXPECT_EQ(counting->layouts, 1);
    // Two requests before the loop turns are served by one pass.
    counting->setNeedsLayout();
    counting->setNeedsLayout();
    loop().runUntilIdle();
    EXPECT_EQ(counting->layouts, 2);
    counting->setFrame({0, 0, 10, 10});
    // Runs the layout due after the new frame at once and clears the request, so the loop run
    // below finds nothing left to do.
    counting->layoutIfNeeded();
    EXPECT_EQ(counting->layouts, 3);
    loop().runUntilIdle();
    EXPECT_EQ(counting->layouts, 3);
}

}  // namespace
}  // namespace sys
