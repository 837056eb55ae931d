/*
 * Keeps in memory what the app reports to the analytics kit, so that settings, page views and
 * events can be read back. Reports are appended in call order and accepted whether or not start
 * has run. One mutex covers all the fields, so calls may come from several threads, and the
 * getters return copies made under it. In demo mode the start, page views and events also write a
 * log line.
 */
#include "platform/kits/Analytics.h"

#include "platform/foundation/TestReset.h"
#include "platform/kits/KitDemoMode.h"

namespace sys {

// The initializer registers the reset hook together with the first use, so repeated calls do not
// add it again.
Analytics& Analytics::shared() {
    static Analytics& instance = []() -> Analytics& {
        static Analytics analytics;
        TestReset::add([] { analytics.resetForTesting(); });
        return analytics;
    }();
    return instance;
}

void Analytics::setCrashReportEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    crashReportEnabled_ = enabled;
}

void Analytics::setAppVersion(std::string version) {
    std::lock_guard lock(mutex_);
    appVersion_ = std::move(version);
}

// A second call replaces the key, policy and channel but keeps the reports so far. The demo log
// line shows the version, so setAppVersion has to come first for it to appear there.
void Analytics::start(std::string appKey, std::int64_t reportPolicy,
                      std::optional<std::string> channelId) {
    std::lock_guard lock(mutex_);
    started_ = true;
    appKey_ = std::move(appKey);
    reportPolicy_ = reportPolicy;
    channelId_ = std::move(channelId);
    if (KitDemoMode::isOn()) KitDemoMode::log("analytics", "started for version " + appVersion_);
}

void Analytics::beginLogPageView(const std::string& name) {
    std::lock_guard lock(mutex_);
    pageViews_.push_back({PageView::Kind::Begin, name});
    if (KitDemoMode::isOn()) KitDemoMode::log("analytics", "page " + name + " begins");
}

// Ends are not matched with begins: an end without a begin is recorded as it comes.
void Analytics::endLogPageView(const std::string& name) {
    std::lock_guard lock(mutex_);
    pageViews_.push_back({PageView::Kind::End, name});
    if (KitDemoMode::isOn()) KitDemoMode::log("analytics", "page " + name + " ends");
}

void Analytics::event(const std::string& id, std::optional<std::string> label) {
    std::lock_guard lock(mutex_);
    // Must stay ahead of the push_back, which moves the label away and leaves its text
    // unspecified.
    if (KitDemoMode::isOn()) {
        KitDemoMode::log("analytics",
                         "event " + id + (label ? " (" + *label + ")" : std::string()));
    }
    events_.push_back({id, std::move(label)});
}

bool Analytics::isStarted() const {
    std::lock_guard lock(mutex_);
    return started_;
}

bool Analytics::crashReportEnabled() const {
    std::lock_guard lock(mutex_);
    return crashReportEnabled_;
}

std::string Analytics::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

std::string Analytics::appVersion() const {
    std::lock_guard lock(mutex_);
    return appVersion_;
}

std::int64_t Analytics::reportPolicy() const {
    std::lock_guard lock(mutex_);
    return reportPolicy_;
}

std::optional<std::string> Analytics::channelId() const {
    std::lock_guard lock(mutex_);
    return channelId_;
}

// The copy is complete before the lock is released, so a caller can walk it while other threads
// add views.
std::vector<Analytics::PageView> Analytics::pageViews() const {
    std::lock_guard lock(mutex_);
    return pageViews_;
}

std::vector<Analytics::Event> Analytics::events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

// Restores the initial values given in the class; a field added there needs a line here, or it
// carries over into the next test.
void Analytics::resetForTesting() {
    std::lock_guard lock(mutex_);
    started_ = false;
    crashReportEnabled_ = false;
    appKey_.clear();
    appVersion_.clear();
    reportPolicy_ = 0;
    channelId_.reset();
    pageViews_.clear();
    events_.clear();
}

}  // namespace sys
