#pragma once

#include "account/UserGuideStyleVC.h"

// A goddess picks the kinds of men she likes; in onboarding a save ends onboarding, or leads
// to the profile completion when the service asks for it ("edit_switch").
class GoddessStyleVC : public UserGuideStyleVC {
protected:
    std::string screenTitle() const override { return "你喜欢什么样的男生"; }
    std::string nothingPickedMessage() const override { return "你还没有选择喜欢的男生哦"; }
    std::string appearEvent() const override { return "zc_3"; }
    void moveOnboardingOn() override;
};
