#pragma once

#include <memory>

#include "ui/TNBaseViewController.h"

namespace sys {
class Button;
}

// A white thank-you screen that closes itself: three seconds after it loads it pops the root
// navigation stack (only while it is still on top there).
class RewardVC : public TNBaseViewController {
public:
    static constexpr double kCloseDelay = 3.0;

    void viewDidLoad() override;
    // Pops the root navigation stack, animated, when this screen is its top.
    void onClickCancel();

    std::shared_ptr<sys::Button> button1;
    std::shared_ptr<sys::Button> button2;
};
