/*
 * Drives the panel on a test window, with a clock moved by hand and a delegate that records the
 * tags it is told. One test follows presses through the alert to the delegate, the other follows
 * the dimming through hiding and showing again. Both start from a panel that has already finished
 * sliding in.
 */
#include "summon/CallSelectedView.h"

#include <gtest/gtest.h>

#include "platform/uikit/AlertView.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/SwipeGestureRecognizer.h"
#include "summon/SummonTest.h"

namespace {

struct Kinds : CallSelectedViewDelegate {
    std::vector<std::int64_t> tags;
    void callSelectedViewSelected(std::int64_t tag) override { tags.push_back(tag); }
};

class CallSelectedViewTest : public SummonTest {
protected:
    void SetUp() override {
        SummonTest::SetUp();
        const sys::Rect screen = window()->bounds();
        // The frame starts one screen height down, just below the visible area, so the panel has a
        // distance to slide.
        panel = CallSelectedView::create({0, screen.height(), screen.width(), screen.height()});
        ASSERT_TRUE(panel);
        panel->setDelegate(kinds);
        window()->addSubview(panel);
        panel->viewShow(true, true);
        // Moving the clock by the whole duration ends the slide, so the dimming is already visible
        // when a test begins.
        clock().advance(QYAnimationView::kDefaultDuration);
    }
    // Only the tag of the sender is read, so a loose button will do, and it can carry a tag such
    // as 7 that neither panel button has.
    void press(std::int64_t tag) {
        sys::Button button;
        button.setTag(tag);
        panel->buttonSelected(button);
    }

    std::shared_ptr<CallSelectedView> panel;
    // The panel keeps just a weak pointer to its delegate, so the fixture has to own it.
    std::shared_ptr<Kinds> kinds = std::make_shared<Kinds>();
};

TEST_F(CallSelectedViewTest, EachKindIsConfirmedInAnAlertFirst) {
    struct Case {
        std::int64_t tag;
        std::string warning;
        std::string answer;
        std::vector<std::int64_t> reported;
    };
    for (const Case& c :
         {Case{101, CallSelectedView::kOutfitWarning, "确认召唤", {101}},
          Case{102, CallSelectedView::kMatchWarning, "确认召唤", {102}},
          Case{101, CallSelectedView::kOutfitWarning, "取消", {}}, Case{7, "", "", {7}}}) {
        // The recorder is shared by the cases, so tags from the one before must go first.
        kinds->tags.clear();
        press(c.tag);
        const auto alerts = sys::AlertView::visibleAlerts();
        if (c.warning.empty()) {
            EXPECT_TRUE(alerts.empty());
        } else {
            ASSERT_EQ(alerts.size(), 1u);
            EXPECT_EQ(alerts[0]->message(), c.warning);
            EXPECT_TRUE(kinds->tags.empty()) << "nothing before the answer";
            alerts[0]->pressButtonWithTitle(c.answer);
        }
        EXPECT_EQ(kinds->tags, c.reported) << c.tag;
    }
    // The file's buttons carry the two tags.
    const auto outfit = std::dynamic_pointer_cast<sys::Button>(panel->findByText("挑一身"));
    ASSERT_TRUE(outfit);
    EXPECT_EQ(outfit->tag(), CallSelectedView::kOutfitTag);
    // Unlike press, this runs the action attached in build, which proves the button is wired to
    // the alert.
    outfit->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(sys::AlertView::visibleAlerts().size(), 1u);
}

TEST_F(CallSelectedViewTest, ASwipeDownHidesItAndTheDimmingShowsOnlyWhenInPlace) {
    EXPECT_FALSE(panel->alphaView()->isHidden());
    for (const auto& recognizer : panel->gestureRecognizers()) {
        if (std::dynamic_pointer_cast<sys::SwipeGestureRecognizer>(recognizer))
            recognizer->setState(sys::GestureRecognizerState::Ended);
    }
    EXPECT_TRUE(panel->alphaView()->isHidden()) << "hidden as the panel starts to go";
    clock().advance(QYAnimationView::kDefaultDuration);
    EXPECT_FALSE(panel->show());
    EXPECT_EQ(panel->frame().y(), window()->bounds().height());

    panel->viewShow(true, true);
    EXPECT_TRUE(panel->alphaView()->isHidden()) << "not while it moves";
    clock().advance(QYAnimationView::kDefaultDuration);
    EXPECT_FALSE(panel->alphaView()->isHidden());

    // An empty weak pointer locks to null, so report has nobody to call.
    panel->setDelegate({});
    press(102);
    sys::AlertView::visibleAlerts().back()->pressButtonWithTitle("确认召唤");
    EXPECT_TRUE(kinds->tags.empty()) << "without a delegate only the alert closes";
}

}  // namespace
