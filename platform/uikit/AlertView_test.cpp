/*
 * Drives alerts and action sheets through a real window and checks what a press does. The fixture
 * makes a key window, and one delegate records presses from both kinds of overlay. The tests cover
 * button indexes, the order of removal and notification, stacking, and a missing key window. The
 * last two install an acting scope and show that a press made after the scope has ended removes
 * the overlay without running blocks or telling the delegate.
 */
#include "platform/uikit/AlertView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

// One recorder serves both delegate interfaces; the overloads differ in the type of their first
// parameter.
struct Pressed : sys::AlertViewDelegate, sys::ActionSheetDelegate {
    void clickedButtonAtIndex(sys::AlertView& alert, std::int64_t index) override {
        // The alert has left the window by the time its delegate hears of the press.
        presses.push_back({index, alert.isVisible()});
    }
    void clickedButtonAtIndex(sys::ActionSheet& sheet, std::int64_t index) override {
        presses.push_back({index, sheet.isVisible()});
    }
    // The index pressed, and whether the overlay was still visible when the delegate was told. The
    // tests expect false there.
    std::vector<std::pair<std::int64_t, bool>> presses;
};

class AlertViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Alerts are laid over the key window, so without this step show() would display nothing.
        window->makeKeyAndVisible();
    }
    std::shared_ptr<sys::Window> window = std::make_shared<sys::Window>();
    std::shared_ptr<Pressed> delegate = std::make_shared<Pressed>();
};

TEST_F(AlertViewTest, DelegateHearsTheIndexOfEachButton) {
    struct Case {
        std::optional<std::string> cancel;
        std::string pressed;
        std::int64_t index;
    };
    for (const Case& c :
         {Case{"取消", "取消", 0}, Case{"取消", "确定", 1}, Case{std::nullopt, "确定", 0}}) {
        delegate->presses.clear();
        auto alert = std::make_shared<sys::AlertView>("标题", "内容", delegate, c.cancel,
                                                      std::vector<std::string>{"确定"});
        alert->show();
        ASSERT_EQ(sys::AlertView::visibleAlerts(),
                  (std::vector<std::shared_ptr<sys::AlertView>>{alert}));
        EXPECT_NE(window->findByText("内容"), nullptr);
        EXPECT_TRUE(alert->pressButtonWithTitle(c.pressed));
        // Comparing the whole list also proves that the delegate was told exactly once.
        EXPECT_EQ(delegate->presses,
                  (std::vector<std::pair<std::int64_t, bool>>{{c.index, false}}));
        EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
    }
}

TEST_F(AlertViewTest, ButtonBlocksRunOnTapAfterTheAlertLeaves) {
    std::vector<std::string> ran;
    auto alert = std::make_shared<sys::AlertView>(
        "", "请至设置-隐私，开启drapolix访问照片权限",
        sys::AlertButton{"取消", [&] { ran.push_back("取消"); }},
        std::vector<sys::AlertButton>{{"前往", [&] { ran.push_back("前往"); }}});
    alert->show();
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    // A tap on the shown button is the same press.
    auto go = std::dynamic_pointer_cast<sys::Button>(window->findByText("前往"));
    // The cast to Button succeeds because the lookup by text yields the button itself; a null here
    // would mean it found some other view.
    ASSERT_NE(go, nullptr);
    go->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(ran, (std::vector<std::string>{"前往"}));
    EXPECT_FALSE(alert->isVisible());
    // A gone alert takes no more presses.
    EXPECT_FALSE(alert->pressButtonAtIndex(0));
    // The refused press must not have run the cancel block, so the list still has its single
    // entry.
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AlertViewTest, AlertsStackNewestOnTopAndEachClosesOnItsOwn) {
    using Alerts = std::vector<std::shared_ptr<sys::AlertView>>;
    // Declared before second, whose block captures it by reference and fills it in when pressed.
    std::shared_ptr<sys::AlertView> fourth;
    auto first = std::make_shared<sys::AlertView>("一", "", delegate, "确定");
    auto second = std::make_shared<sys::AlertView>(
        "二", "", sys::AlertButton{"确定", [&] {
                                       // A block's own alert shows at once, on top.
                                       fourth = std::make_shared<sys::AlertView>("四", "", delegate,
                                                                                 "确定");
                                       fourth->show();
                                   }});
    auto third = std::make_shared<sys::AlertView>("三", "", delegate, "确定");
    for (const auto& alert : {first, second, third}) alert->show();
    EXPECT_EQ(sys::AlertView::visibleAlerts(), (Alerts{first, second, third}));
    const auto topmost = [&] {
        const auto hit = window->hitTest(window->bounds().center());
        // The hit may be a label or button inside an alert, so the search climbs through the
        // superviews until it meets the alert that holds it.
        for (auto view = hit; view; view = view->superview()) {
            if (const auto alert = std::dynamic_pointer_cast<sys::AlertView>(view)) return alert;
        }
        return std::shared_ptr<sys::AlertView>{};
    };
    EXPECT_EQ(topmost(), third) << "a finger reaches the newest";
    // Each of these alerts has a single button at index 0, so index 1 is out of range. A refused
    // press answers false and tells the delegate nothing.
    EXPECT_FALSE(first->pressButtonAtIndex(1));
    EXPECT_FALSE(first->pressButtonWithTitle("没有"));
    EXPECT_TRUE(delegate->presses.empty());

    // Pressed from code although third lies above it. It leaves the stack on its own, and the
    // alert shown by its block goes on top of third.
    EXPECT_TRUE(second->pressButtonWithTitle("确定"));
    ASSERT_TRUE(fourth);
    EXPECT_EQ(sys::AlertView::visibleAlerts(), (Alerts{first, third, fourth}));
    EXPECT_EQ(topmost(), fourth);
    fourth->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(topmost(), third);
    third->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(topmost(), first);
    EXPECT_TRUE(first->pressButtonWithTitle("确定"));
    EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
}

TEST_F(AlertViewTest, WithoutAKeyWindowNothingShows) {
    // Drops the fixture's window so that no key window is left for show() to use.
    window.reset();
    sys::Log::Capture log;
    auto alert = std::make_shared<sys::AlertView>("标题", "", delegate, "确定");
    alert->show();
    EXPECT_FALSE(alert->isVisible());
    EXPECT_TRUE(log.contains("no key window"));
}

TEST_F(AlertViewTest, ActionSheetOrdersDestructiveOthersCancel) {
    auto sheet = std::make_shared<sys::ActionSheet>(
        "", delegate, "取消", "删除", std::vector<std::string>{"拍照", "从照片库选取"});
    // The constructor takes the cancel title first, yet places it last: destructive is 0, the two
    // others are 1 and 2, and cancel is 3.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拍照");
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    auto screen = std::make_shared<sys::View>();
    window->addSubview(screen);
    // The sheet receives an ordinary view and finds the window through it.
    sheet->showInView(screen);
    ASSERT_EQ(sys::ActionSheet::visibleSheets().size(), 1u);
    EXPECT_TRUE(sheet->pressButtonWithTitle("从照片库选取"));
    EXPECT_EQ(delegate->presses, (std::vector<std::pair<std::int64_t, bool>>{{2, false}}));
    EXPECT_TRUE(sys::ActionSheet::visibleSheets().empty());
}

// A numbered scope, as the app's sessions: an alert or a sheet keeps the number it was shown
// under, which holds until end() begins another.
struct NumberedScope {
    NumberedScope() {
        // Two closures at two moments: the outer one runs when an overlay is shown and copies the
        // current number, the inner one compares it when asked later. Shown under 1, it holds
        // while current is 1 and fails once end() makes it 2.
        sys::ButtonOverlay::setActingScope([this]() -> sys::ButtonOverlay::StillHolds {
            return [this, shownUnder = current] { return current == shownUnder; };
        });
    }
    // The installed closure captures this, so it has to be removed before the scope goes away.
    ~NumberedScope() { sys::ButtonOverlay::setActingScope(nullptr); }
    void end() { ++current; }
    int current = 1;
};

// What an alert was shown under decides whether its press acts: once that has ended, a press
// only takes the alert away.
TEST_F(AlertViewTest, APressActsOnlyWhileWhatTheAlertWasShownUnderHolds) {
    NumberedScope scope;
    // The holding round comes first and leaves the number at 1; the second round shows its alert
    // under 1 and then moves on to 2.
    for (const bool holds : {true, false}) {
        SCOPED_TRACE(holds);
        delegate->presses.clear();
        std::vector<std::string> ran;
        auto alert = std::make_shared<sys::AlertView>(
            "", "内容", sys::AlertButton{"取消", [&] { ran.push_back("取消"); }},
            std::vector<sys::AlertButton>{{"前往", [&] { ran.push_back("前往"); }}});
        alert->setDelegate(delegate);
        alert->show();
        if (!holds) scope.end();
        // The press is accepted in both rounds. Whether the block and the delegate hear of it is
        // what differs.
        EXPECT_TRUE(alert->pressButtonWithTitle("前往"));
        EXPECT_TRUE(sys::AlertView::visibleAlerts().empty());
        EXPECT_EQ(ran, holds ? std::vector<std::string>{"前往"} : std::vector<std::string>{});
        EXPECT_EQ(delegate->presses.size(), holds ? 1u : 0u);
    }
}

// An action sheet follows the same rule as an alert.
TEST_F(AlertViewTest, ASheetsPressActsOnlyWhileWhatItWasShownUnderHolds) {
    NumberedScope scope;
    for (const bool holds : {true, false}) {
        SCOPED_TRACE(holds);
        delegate->presses.clear();
        auto sheet = std::make_shared<sys::ActionSheet>("", delegate, "取消", std::nullopt,
                                                        std::vector<std::string>{"拍照"});
        // A null view falls back to the key window, which the fixture has set up.
        sheet->showInView(nullptr);
        if (!holds) scope.end();
        EXPECT_TRUE(sheet->pressButtonWithTitle("拍照"));
        EXPECT_TRUE(sys::ActionSheet::visibleSheets().empty());
        // The sheet has left the screen in both rounds, so the count alone shows whether the press
        // acted.
        EXPECT_EQ(delegate->presses.size(), holds ? 1u : 0u);
    }
}

}  // namespace
