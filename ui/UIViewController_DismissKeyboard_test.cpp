/*
 * Runs the keyboard dismissal end to end, with a text field in a real window, a dispatched touch
 * and the shared notification centre. The first test follows the recognizer through one showing of
 * the keyboard; the second counts observers to check that they go when the controller does.
 */
#include "ui/UIViewController_DismissKeyboard.h"

#include <gtest/gtest.h>

#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/Keyboard.h"
#include "platform/uikit/TapGestureRecognizer.h"
#include "platform/uikit/TextField.h"
#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace {

class DismissKeyboardTest : public testing::SandboxTest {
protected:
    // The screen is the root of a visible key window, so the field can become first responder and
    // touches sent to the window can reach the screen's view.
    void SetUp() override {
        SandboxTest::SetUp();
        screen = std::make_shared<sys::ViewController>();
        window = std::make_shared<sys::Window>();
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        field = std::make_shared<sys::TextField>(sys::Rect{10, 100, 200, 30});
        screen->view()->addSubview(field);
    }
    std::size_t tapRecognizers() const {
        std::size_t count = 0;
        for (const auto& r : screen->view()->gestureRecognizers()) {
            // The comparison adds 1 for a tap recognizer and 0 for another kind.
            count += std::dynamic_pointer_cast<sys::TapGestureRecognizer>(r) != nullptr;
        }
        return count;
    }

    std::shared_ptr<sys::ViewController> screen;
    std::shared_ptr<sys::Window> window;
    std::shared_ptr<sys::TextField> field;
};

TEST_F(DismissKeyboardTest, TapWhileTheKeyboardIsUpPutsItAway) {
    setupForDismissKeyboard(*screen);
    // Setting up alone attaches nothing; the recognizer waits for the keyboard.
    EXPECT_EQ(tapRecognizers(), 0u);
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(tapRecognizers(), 1u);

    // The point lies well below the field, which ends at y = 130, so the tap lands on the bare
    // view.
    sys::EventDispatch::sharedInstance().touchDown(window, {160, 400});
    sys::EventDispatch::sharedInstance().touchUp({160, 400});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(sys::Keyboard::sharedInstance().isVisible());
    EXPECT_EQ(tapRecognizers(), 0u);
}

TEST_F(DismissKeyboardTest, EachSetUpAddsObserversThatLeaveWithTheScreen) {
    auto& center = sys::NotificationCenter::defaultCenter();
    // The centre is shared, so the test compares with a starting count and does not assume zero.
    const std::size_t before = center.observerCount(sys::kKeyboardWillShowNotification);
    setupForDismissKeyboard(*screen);
    setupForDismissKeyboard(*screen);
    EXPECT_EQ(center.observerCount(sys::kKeyboardWillShowNotification), before + 2);
    EXPECT_EQ(center.observerCount(sys::kKeyboardWillHideNotification), before + 2);
    // The window holds the screen too: both references must go before the observers' weak pointers
    // expire.
    window->setRootViewController(std::make_shared<sys::ViewController>());
    screen.reset();
    EXPECT_EQ(center.observerCount(sys::kKeyboardWillShowNotification), before);
    // Showing the keyboard now must work with the screen gone.
    sys::Keyboard::sharedInstance().show();
    EXPECT_TRUE(sys::Keyboard::sharedInstance().isVisible());
}

}  // namespace
