#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace sys {

template <class T>
class NoDestructor;

// Watches whether the network can be reached. While monitoring, every status it learns is
// reported to the status callback on the main run loop: at the start, and again whenever the
// kernel says a link or an address changed (a routing netlink socket, watched by a thread of
// its own that sleeps until then), even when the status stays the same (another network).
class Reachability {
public:
    enum class Status : std::int64_t { Unknown = -1, NotReachable = 0, ViaWWAN = 1, ViaWiFi = 2 };
    using StatusCallback = std::function<void(Status status)>;

    static Reachability& sharedManager();

    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Looks at the network interfaces now, and again at every change of a link or an address:
    // any non-loopback interface that is up counts as Wi-Fi.
    void startMonitoring();
    void stopMonitoring();
    // The end of the process: monitoring stops (the watcher's thread joined) and never starts
    // again (until resetForTesting).
    void shutdown();
    bool isMonitoring() const;

    void setReachabilityStatusChangeBlock(StatusCallback callback);
    Status networkReachabilityStatus() const;
    bool isReachable() const;

    // The link watcher's read of its routing netlink socket (non-blocking): takes every message
    // waiting and answers whether the network must be looked at again: a message came, or the
    // kernel dropped some because the socket's buffer was full (ENOBUFS), so that a change may
    // be known only by looking.
    static bool drainLinkMessages(int socket);

    // Tests: the network changes to `status` (reported when monitoring, like a real change).
    void setStatusForTesting(Status status);
    void resetForTesting();

private:
    class LinkWatcher;
    template <class T>
    friend class NoDestructor;

    Reachability();
    ~Reachability();
    void report(Status status);

    mutable std::mutex mutex_;
    bool monitoring_ = false;
    bool shutDown_ = false;
    // Bumped by every start and stop, so a report posted before a stop never arrives after it.
    std::uint64_t generation_ = 0;
    Status status_ = Status::Unknown;
    StatusCallback callback_;
    // While monitoring.
    std::unique_ptr<LinkWatcher> watcher_;
};

}  // namespace sys
