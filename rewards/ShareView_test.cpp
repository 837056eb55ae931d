#include "rewards/ShareView.h"

#include <gtest/gtest.h>

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

class ShareViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window = std::make_shared<sys::Window>(sys::Rect{0, 0, 320, 568});
        window->makeKeyAndVisible();
    }
    std::shared_ptr<sys::Window> window;
};

TEST_F(ShareViewTest, ATargetHidesThePanelThenTellsItsTag) {
    std::vector<std::string> events;
    std::shared_ptr<ShareView> panel;
    panel = ShareView::create({0, 64, 320, 504}, window, [&](std::int64_t tag) {
        events.push_back("chose " + std::to_string(tag) +
                         (panel->sheet()->frame().y() == 568 ? " hidden" : ""));
    });
    EXPECT_EQ(panel->superview(), window);
    EXPECT_EQ(panel->frame(), window->bounds()) << "it covers the whole window";
    EXPECT_EQ(panel->sheet()->frame().y(), 568) << "below the screen until shown";
    panel->shareViewShow(true, true);
    clock().advance(ShareView::kSlideDuration);
    EXPECT_EQ(panel->sheet()->frame().y(), 568 - ShareView::kSheetHeight);

    std::dynamic_pointer_cast<sys::Button>(panel->sheet()->viewWithTag(ShareView::kQZoneTag))
        ->sendActions(sys::ControlEvent::TouchUpInside);
    EXPECT_EQ(events, (std::vector<std::string>{"chose 103 hidden"}));
    EXPECT_EQ(panel->superview(), window) << "still sliding out";
    clock().advance(ShareView::kSlideDuration);
    EXPECT_EQ(panel->superview(), nullptr);
}

}  // namespace
