#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/uikit/EventDispatch.h"
#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ViewController.h"
#include "shell/HttpRequestEngine.h"
#include "summon/SummonTest.h"

// The role homes' tests: the app's window and root stack, the API host on a fake service and a
// signed-in man.
class HomesTest : public SummonTest {
protected:
    // Until every request of the engine has been answered and handled.
    void settle() {
        ASSERT_TRUE(loop().runUntil(
            [] { return !HttpRequestEngine::sharedInstance().manager().isNetworkActive(); }));
        loop().runUntilIdle();
    }

    // A touch down and up at a point of the window.
    void tapAt(sys::Point point) {
        auto& events = sys::EventDispatch::sharedInstance();
        events.touchDown(window(), point);
        events.touchUp(point);
        loop().runUntilIdle();
    }

    // The top screen once a push has finished.
    std::shared_ptr<sys::ViewController> topAfterPush() {
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        return navigator->topViewController();
    }
};
