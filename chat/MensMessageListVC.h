#pragma once

#include "chat/MsgListVC.h"

// The men's message tab: the conversation list as a tab's root screen.
class MensMessageListVC : public MsgListVC {
public:
    void viewDidLoad() override;
};
