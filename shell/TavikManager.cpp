/*
 * Forwards to the shared analytics reporter: crash reporting and the app version are set before
 * the reporter starts, and both event calls go to that same reporter.
 */
#include "shell/TavikManager.h"

#include "platform/kits/Analytics.h"
#include "shell/AppKeys.h"
#include "ui/GlobalConfig.h"

void TavikManager::tavikTrack() {
    auto& analytics = sys::Analytics::shared();
    analytics.setCrashReportEnabled(true);
    analytics.setAppVersion(GlobalConfig::appVersion());
    analytics.start(AppKeys::analyticsAppKey(), kReportPolicy, std::nullopt);
}

void TavikManager::addEventWithID(const std::string& eventId) {
    sys::Analytics::shared().event(eventId);
}

void TavikManager::addEventWithID(const std::string& eventId, const std::string& label) {
    sys::Analytics::shared().event(eventId, label);
}
