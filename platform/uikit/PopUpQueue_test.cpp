/*
 * Runs the queue against a window and the test run loop, following pop-ups that show, refuse to
 * show or leave. finished posts its next step, so the test drains the loop before looking at what
 * follows.
 */
#include "platform/uikit/PopUpQueue.h"

#include <gtest/gtest.h>

#include "platform/uikit/Window.h"
#include "testing/SandboxTest.h"

namespace sys {
namespace {

class PopUpQueueTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        window->makeKeyAndVisible();
    }
    // A pop-up that lays itself over the window when its turn comes.
    ViewPtr queueOverWindow() {
        auto popUp = std::make_shared<View>(window->bounds());
        // A weak capture is enough: the queue owns the pop-up while it waits, and showNext holds
        // it in a local while show runs.
        queue().enqueue(popUp, [this, weak = std::weak_ptr<View>(popUp)] {
            window->addSubview(weak.lock());
            return true;
        });
        return popUp;
    }
    static PopUpQueue& queue() { return PopUpQueue::shared(); }
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

TEST_F(PopUpQueueTest, APopUpThatCannotShowOrLeavesWithoutAWordHoldsNoOneBack) {
    const ViewPtr first = queueOverWindow();
    auto unshowable = std::make_shared<View>();
    queue().enqueue(unshowable, [] { return false; });
    const ViewPtr third = queueOverWindow();
    EXPECT_EQ(first->window(), window);
    EXPECT_TRUE(queue().isWaiting(*unshowable));
    EXPECT_EQ(third->window(), nullptr);

    first->removeFromSuperview();
    queue().finished(*first);
    EXPECT_EQ(third->window(), nullptr) << "the next shows on the next turn";
    // One turn covers both: the unshowable pop-up answers false and is erased, and the same loop
    // goes on to the third.
    loop().runUntilIdle();
    EXPECT_FALSE(queue().contains(*unshowable));
    EXPECT_EQ(third->window(), window);

    // Gone without telling the queue: the next pop-up queued still shows.
    third->removeFromSuperview();
    const ViewPtr fourth = queueOverWindow();
    EXPECT_EQ(fourth->window(), window);
    EXPECT_FALSE(queue().contains(*third));
}

}  // namespace
}  // namespace sys
