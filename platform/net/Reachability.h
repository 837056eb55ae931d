#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

namespace sys {

// Watches whether the network can be reached. While monitoring, every status it learns is
// reported to the status callback on the main run loop.
class Reachability {
public:
    enum class Status : std::int64_t { Unknown = -1, NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };
    using StatusCallback = std::function<void(Status status)>;

    static Reachability& sharedManager();

    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Looks at the network interfaces now: any non-loopback interface that is up counts as Wi-Fi.
    void startMonitoring();
    void stopMonitoring();
    bool isMonitoring() const;

    void setReachabilityStatusChangeBlock(StatusCallback callback);
    Status networkReachabilityStatus() const;
    bool isReachable() const;

    // Tests: the network changes to `status` (reported when monitoring, like a real change).
    void setStatusForTesting(Status status);
    void resetForTesting();

private:
    Reachability() = default;
    void report(Status status);

    mutable std::mutex mutex_;
    bool monitoring_ = false;
    // Bumped by every start and stop, so a report posted before a stop never arrives after it.
    std::uint64_t generation_ = 0;
    Status status_ = Status::Unknown;
    StatusCallback callback_;
};

}  // namespace sys
