/*
 * Drives a recording subclass of QYAnimationView through showing and hiding, and checks where the
 * frame lands, when the hooks run and what becomes of a slide whose session has ended. Time moves
 * only when a test advances the sandbox's clock, so a slide can be stopped just before its end and
 * then carried past it.
 */
#include "ui/QYAnimationView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/SessionCases.h"
#include "account/UserCenter.h"
#include "platform/uikit/Animation.h"
#include "testing/SandboxTest.h"

namespace {

// Records the hooks in order.
class Panel : public QYAnimationView {
public:
    using QYAnimationView::QYAnimationView;
    void viewWillApper(bool) override { hooks.push_back("willAppear"); }
    void viewDidApper(bool animated) override {
        // The base runs before the name is recorded, so a recorded hook means the base's part of
        // that step is done.
        QYAnimationView::viewDidApper(animated);
        hooks.push_back("didAppear");
    }
    void viewWillDisapper(bool animated) override {
        QYAnimationView::viewWillDisapper(animated);
        hooks.push_back("willDisappear");
    }
    void viewDidDisapper(bool) override { hooks.push_back("didDisappear"); }
    std::vector<std::string> hooks;
};

class QYAnimationViewTest : public testing::SandboxTest {
protected:
    static void signIn(const std::string& uid) {
        auto user = std::make_shared<UserInfo>();
        user->setUserID(uid);
        UserCenter::sharedInstance().saveCurrentUser(user);
    }
};

TEST_F(QYAnimationViewTest, SlidesByTheOffsetOrItsOwnSizeInItsDirection) {
    struct Case {
        std::int64_t direction;
        double offset;
        sys::Point shownAt;
    };
    // The frame starts at (0, 100) and is 320 x 200. With offset 0 it moves by its own size: 0 +
    // 320 for direction 0, 100 + 200 = 300 for 2, 100 - 200 = -100 for 3. An offset of 40 replaces
    // the width for direction 1: 0 - 40. Direction 7 moves as 0 does.
    for (const Case& c : {Case{0, 0, {320, 100}}, Case{7, 0, {320, 100}}, Case{1, 0, {-320, 100}},
                          Case{1, 40, {-40, 100}}, Case{2, 0, {0, 300}}, Case{3, 0, {0, -100}}}) {
        SCOPED_TRACE(std::to_string(c.direction) + " " + std::to_string(c.offset));
        auto panel = sys::View::make<Panel>(sys::Rect{0, 100, 320, 200});
        panel->setDireciton(c.direction);
        panel->setOffset(c.offset);
        // Without animation the frame is final on return, so the clock is not advanced.
        panel->viewShow(true, false);
        EXPECT_EQ(panel->frame().origin, c.shownAt);
        panel->viewShow(false, false);
        EXPECT_EQ(panel->frame().origin, (sys::Point{0, 100}));
    }
}

TEST_F(QYAnimationViewTest, TheHooksSurroundTheSlideAndRepeatsChangeNothing) {
    auto panel = sys::View::make<Panel>(sys::Rect{0, 0, 100, 100});
    panel->createTranslucentView();
    bool told = false;
    panel->showProperty().addObserver([&](bool, bool shown) { told = shown; });
    panel->viewShow(true, true);
    EXPECT_TRUE(panel->show());
    EXPECT_TRUE(told);
    EXPECT_EQ(panel->hooks, (std::vector<std::string>{"willAppear"}));
    // The default duration lies between the two steps: at 0.29 the slide still runs, at 0.31 it
    // has ended.
    clock().advance(0.29);
    EXPECT_EQ(panel->hooks.size(), 1u);
    clock().advance(0.02);
    EXPECT_EQ(panel->hooks, (std::vector<std::string>{"willAppear", "didAppear"}));
    EXPECT_FALSE(panel->translucentView()->isHidden());

    // Already shown, so no hook is added.
    panel->viewShow(true, true);
    EXPECT_EQ(panel->hooks.size(), 2u);

    panel->setAnimationDuration(0.5);
    // A touch hides the panel. show() and the dimming view change at the start of the slide, while
    // didDisappear waits for its end, between 0.49 and 0.51.
    panel->touchesEnded({});
    EXPECT_FALSE(panel->show());
    EXPECT_TRUE(panel->translucentView()->isHidden());
    clock().advance(0.49);
    EXPECT_EQ(panel->hooks.back(), "willDisappear");
    clock().advance(0.02);
    EXPECT_EQ(panel->hooks.back(), "didDisappear");
}

// A slide's end is a step of the session it began under: a panel still sliding in when its man
// signs out, or another man signs in, tells nobody it appeared and dims nothing when it ends.
TEST_F(QYAnimationViewTest, ASlideEndingAfterItsSessionTellsNothing) {
    for (const accounttest::SessionCase& c : accounttest::sessionCases([] { signIn("1002"); })) {
        SCOPED_TRACE(c.name);
        signIn("1001");
        auto panel = sys::View::make<Panel>(sys::Rect{0, 0, 100, 100});
        panel->createTranslucentView();
        panel->setAnimationDuration(60);
        panel->viewShow(true, true);
        clock().advance(30);
        c.meanwhile();
        // The slide of 60 is now at 61, past its end. Where the session did not stand, willAppear
        // is still the last hook.
        clock().advance(31);
        EXPECT_EQ(panel->hooks.back() == "didAppear", c.stands);
        EXPECT_EQ(!panel->translucentView()->isHidden(), c.stands);
        UserCenter::sharedInstance().logout();
    }
}

}  // namespace
