/*
 * Runs each setter on a view framed {5, 6, 7, 8} and compares the whole frame, then reads the
 * getters and edges after a move. The four starting values differ, so a setter that mixed up two
 * of them would show.
 */
#include "ui/UIView_Frame.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(UIViewFrameTest, SettersKeepTheOtherValues) {
    struct Case {
        const char* name;
        std::function<void(sys::View&)> set;
        sys::Rect expected;
    };
    // For the centre cases half the size is taken off: 100 - 7/2 = 96.5 and 100 - 8/2 = 96.
    const Case cases[] = {
        {"x", [](sys::View& v) { setX(v, 1); }, {1, 6, 7, 8}},
        {"y", [](sys::View& v) { setY(v, 1); }, {5, 1, 7, 8}},
        {"width", [](sys::View& v) { setWidth(v, 1); }, {5, 6, 1, 8}},
        {"height", [](sys::View& v) { setHeight(v, 1); }, {5, 6, 7, 1}},
        {"size",
         [](sys::View& v) {
             setSize(v, {1, 2});
         },
         {5, 6, 1, 2}},
        {"origin",
         [](sys::View& v) {
             setOrigin(v, {1, 2});
         },
         {1, 2, 7, 8}},
        {"centerX", [](sys::View& v) { setCenterX(v, 100); }, {96.5, 6, 7, 8}},
        {"centerY", [](sys::View& v) { setCenterY(v, 100); }, {5, 96, 7, 8}},
    };
    for (const Case& c : cases) {
        // A fresh view for each case keeps one setter's change out of the next.
        sys::View view({5, 6, 7, 8});
        c.set(view);
        EXPECT_EQ(view.frame(), c.expected) << c.name;
    }
}

TEST(UIViewFrameTest, GettersAndEdgesReadTheFrame) {
    sys::View view({5, 6, 7, 8});
    // The frame is now {1, 6, 7, 8}, so the right edge is 1 + 7 = 8 and the centre is (1 + 3.5, 6
    // + 4).
    setX(view, 1);
    EXPECT_EQ(x(view), 1);
    EXPECT_EQ(left(view), 1);
    EXPECT_EQ(top(view), 6);
    EXPECT_EQ(right(view), 8);
    EXPECT_EQ(bottom(view), 14);
    EXPECT_EQ(size(view), (sys::Size{7, 8}));
    EXPECT_EQ(origin(view), (sys::Point{1, 6}));
    EXPECT_EQ(centerX(view), 4.5);
    EXPECT_EQ(centerY(view), 10);
}

}  // namespace
