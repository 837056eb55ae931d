/*
 * Creates alerts over a real key window and works them as a user would, by sending the touch event
 * of a button found through its identifier. One test follows an alert from hidden to shown to
 * removed. The other checks both buttons, with and without a result block.
 */
#include "ui/QYAlertView.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/uikit/Application.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Label.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

class QYAlertViewTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // The key window has to exist before an alert is created, because createWithContent
        // attaches the alert to the window that is key at that moment.
        window = std::make_shared<sys::Window>();
        window->makeKeyAndVisible();
    }

    // Sends the action straight to the button, so the tap does not depend on layout or hit
    // testing.
    static void tap(QYAlertView& alert, const char* identifier) {
        const auto button =
            std::dynamic_pointer_cast<sys::Button>(alert.findByIdentifier(identifier));
        // A failed assertion returns from this helper only, which is enough to avoid using a null
        // button below.
        ASSERT_NE(button, nullptr);
        button->sendActions(sys::ControlEvent::TouchUpInside);
    }

    std::shared_ptr<sys::Window> window;
};

TEST_F(QYAlertViewTest, WaitsHiddenOverTheKeyWindowUntilShown) {
    // A null block is allowed; the alert is then removed without telling anyone.
    const auto alert = QYAlertView::createWithContent("开启推送", nullptr);
    EXPECT_EQ(alert->superview(), window);
    EXPECT_EQ(alert->frame(), window->bounds());
    EXPECT_TRUE(alert->isHidden());
    EXPECT_EQ(alert->contentLabel()->text(), "开启推送");

    alert->viewShow(true);
    // Visibility is checked through the whole hierarchy, so the window must be showing too, not
    // just the alert.
    EXPECT_TRUE(alert->isVisibleInHierarchy());
    alert->viewShow(false);
    EXPECT_EQ(alert->superview(), nullptr);
}

TEST_F(QYAlertViewTest, EachButtonAnswersOnceAndRemovesTheAlert) {
    struct Case {
        const char* button;
        bool withBlock;
        std::optional<bool> heard;
    };
    // An absent heard value marks the cases without a block, where the tap must still remove the
    // alert.
    const Case cases[] = {
        {QYAlertView::kAgreeButtonIdentifier, true, true},
        {QYAlertView::kCancelButtonIdentifier, true, false},
        {QYAlertView::kAgreeButtonIdentifier, false, std::nullopt},
        {QYAlertView::kCancelButtonIdentifier, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh vector for each case keeps earlier answers out of the comparison.
        std::vector<bool> answers;
        QYAlertView::ResultBlock block;
        if (c.withBlock) block = [&answers](bool agreed) { answers.push_back(agreed); };
        const auto alert = QYAlertView::createWithContent("text", block);
        alert->viewShow(true);

        tap(*alert, c.button);

        EXPECT_EQ(alert->superview(), nullptr);
        if (c.heard) {
            // Comparing the whole vector also catches a second call of the block, not just a wrong
            // answer.
            EXPECT_EQ(answers, std::vector<bool>{*c.heard});
        } else {
            EXPECT_TRUE(answers.empty());
        }
    }
}

}  // namespace
