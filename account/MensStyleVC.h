#pragma once

#include "account/UserGuideStyleVC.h"

// A man picks the styles he likes; in onboarding a save ends onboarding.
class MensStyleVC : public UserGuideStyleVC {
protected:
    std::string screenTitle() const override { return "你喜欢哪个范儿"; }
    std::string nothingPickedMessage() const override { return "你还没有选择喜欢的范儿哦"; }
    std::string appearEvent() const override { return "zc_2"; }
    void moveOnboardingOn() override;
};
