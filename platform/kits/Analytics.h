#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// The analytics reporter's client kit: page views and named events. This implementation keeps
// what the app reported so that it can be read back; sending is the reporter's own business.
class Analytics {
public:
    // One page-view report: its begin or its end.
    struct PageView {
        enum class Kind { Begin, End };
        Kind kind;
        std::string name;
        friend bool operator==(const PageView&, const PageView&) = default;
    };
    struct Event {
        std::string id;
        std::optional<std::string> label;
        friend bool operator==(const Event&, const Event&) = default;
    };

    static Analytics& shared();

    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Settings read when the reporter starts.
    void setCrashReportEnabled(bool enabled);
    void setAppVersion(std::string version);
    // Starts reporting under the app key with a report policy (how and when the reporter
    // sends) and an optional channel id. The key is kept, never logged.
    void start(std::string appKey, std::int64_t reportPolicy = 0,
               std::optional<std::string> channelId = std::nullopt);

    void beginLogPageView(const std::string& name);
    void endLogPageView(const std::string& name);
    void event(const std::string& id, std::optional<std::string> label = std::nullopt);

    // What was reported.
    bool isStarted() const;
    bool crashReportEnabled() const;
    std::string appKey() const;
    std::string appVersion() const;
    std::int64_t reportPolicy() const;
    std::optional<std::string> channelId() const;
    std::vector<PageView> pageViews() const;
    std::vector<Event> events() const;

    void resetForTesting();

private:
    Analytics() = default;

    mutable std::mutex mutex_;
    bool started_ = false;
    bool crashReportEnabled_ = false;
    std::string appKey_;
    std::string appVersion_;
    std::int64_t reportPolicy_ = 0;
    std::optional<std::string> channelId_;
    std::vector<PageView> pageViews_;
    std::vector<Event> events_;
};

}  // namespace sys
