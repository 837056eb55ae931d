#include "platform/uikit/AlertView.h"

#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "platform/uikit/ActionSheet.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

struct Pressed : sys::AlertViewDelegate, sys::ActionSheetDelegate {
    void clickedButtonAtIndex(sys::AlertView& alert, std::int64_t index) override {
        // The alert has left the window by the time its delegate hears of the press.
        presses.push_back({index, alert.isVisible()});
    }
    void clickedButtonAtIndex(sys::ActionSheet& sheet, std::int64_t index) override {
        presses.push_back({index, sheet.isVisible()});
    }
    std::vector<std::pair<std::int64_t, bool>> presses;
};

class AlertViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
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
    ASSERT_NE(go, nullptr);
    go->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(ran, (std::vector<std::string>{"前往"}));
    EXPECT_FALSE(alert->isVisible());
    // A gone alert takes no more presses.
    EXPECT_FALSE(alert->pressButtonAtIndex(0));
    EXPECT_EQ(ran.size(), 1u);
}

TEST_F(AlertViewTest, AlertsListInShowOrderAndOutOfRangeIndexesDoNothing) {
    auto first = std::make_shared<sys::AlertView>("一", "", delegate, "确定");
    auto second = std::make_shared<sys::AlertView>("二", "", delegate, "确定");
    first->show();
    second->show();
    EXPECT_EQ(sys::AlertView::visibleAlerts(),
              (std::vector<std::shared_ptr<sys::AlertView>>{first, second}));
    EXPECT_FALSE(second->pressButtonAtIndex(1));
    EXPECT_FALSE(second->pressButtonWithTitle("没有"));
    EXPECT_TRUE(delegate->presses.empty());
}

TEST_F(AlertViewTest, WithoutAKeyWindowNothingShows) {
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
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "拍照");
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    auto screen = std::make_shared<sys::View>();
    window->addSubview(screen);
    sheet->showInView(screen);
    ASSERT_EQ(sys::ActionSheet::visibleSheets().size(), 1u);
    EXPECT_TRUE(sheet->pressButtonWithTitle("从照片库选取"));
    EXPECT_EQ(delegate->presses, (std::vector<std::pair<std::int64_t, bool>>{{2, false}}));
    EXPECT_TRUE(sys::ActionSheet::visibleSheets().empty());
}

}  // namespace
