#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/uikit/NavigationController.h"
#include "platform/uikit/ViewController.h"
#include "summon/SummonTest.h"

// The role homes' tests: the app's window and root stack, the API host on a fake service and a
// signed-in man.
class HomesTest : public SummonTest {
protected:
    // The top screen once a push has finished.
    std::shared_ptr<sys::ViewController> topAfterPush() {
        clock().advance(sys::ViewController::kTransitionDuration);
        loop().runUntilIdle();
        return navigator->topViewController();
    }
};
