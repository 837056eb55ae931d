#pragma once

#include "ui/TNBaseViewController.h"

// The login screen: the root of the stack while nobody is signed in.
class LoginVC : public TNBaseViewController {
public:
    static constexpr const char* kWelcomeTitle = "欢迎";

    void viewDidLoad() override;
};
