/*
 * Logs the analytics event zc_4, then calls endOnboarding when onboarding moves on from here.
 */
#include "account/MensStyleVC.h"

#include "account/Onboarding.h"
#include "platform/kits/Analytics.h"
#include "platform/uikit/ClassRegistry.h"

SYS_REGISTER_CLASS(MensStyleVC, UserGuideStyleVC);

void MensStyleVC::moveOnboardingOn() {
    sys::Analytics::shared().event("zc_4");
    endOnboarding();
}
