#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include "platform/foundation/Log.h"
#include "platform/foundation/NoDestructor.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

namespace {

bool hasUsableInterface() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr) continue;
        const int family = entry->ifa_addr->sa_family;
        const bool up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        const bool loopback = entry->ifa_flags & IFF_LOOPBACK;
        found = up && !loopback && (family == AF_INET || family == AF_INET6);
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace

// A routing netlink socket subscribed to link and address changes, read by a thread that
// sleeps in poll until the kernel says something (or the watcher ends): no wake-ups at rest.
// The socket belongs to the network namespace of the thread that made the watcher.
class Reachability::LinkWatcher {
public:
    explicit LinkWatcher(std::function<void()> changed) : changed_(std::move(changed)) {
        socket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        sockaddr_nl address{};
        address.nl_family = AF_NETLINK;
        address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
        if (socket_ < 0 || stop_ < 0 ||
            ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            Log::write("network: link changes cannot be watched; the status is read at start only");
            return;
        }
        thread_ = std::thread([this] { run(); });
        ::pthread_setname_np(thread_.native_handle(), "link-watcher");
    }

    ~LinkWatcher() {
        if (thread_.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto written = ::write(stop_, &one, sizeof one);
            thread_.join();
        }
        if (socket_ >= 0) ::close(socket_);
        if (stop_ >= 0) ::close(stop_);
    }

    LinkWatcher(const LinkWatcher&) = delete;
    LinkWatcher& operator=(const LinkWatcher&) = delete;

private:
    void run() {
        std::array<pollfd, 2> fds{{{socket_, POLLIN, 0}, {stop_, POLLIN, 0}}};
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents & POLLIN) return;
            // An overflow shows as an error on the socket, with or without messages waiting.
            if (!(fds[0].revents & (POLLIN | POLLERR))) continue;
            // A burst of changes (a link coming up with its addresses) is read, and told, once.
            if (drainLinkMessages(socket_)) changed_();
        }
    }

    std::function<void()> changed_;
    int socket_ = -1;
    int stop_ = -1;
    std::thread thread_;
};

bool Reachability::drainLinkMessages(int socket) {
    std::array<char, 8192> buffer;
    bool lookAgain = false;
    for (;;) {
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got > 0) {
            lookAgain = true;
        } else if (got < 0 && errno == ENOBUFS) {
            // The kernel dropped messages that did not fit: what changed is unknown, so the
            // state is read again whole (the messages still waiting are read on).
            lookAgain = true;
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return lookAgain;  // nothing more waits (EAGAIN), or the socket failed
        }
    }
}

Reachability::Reachability() = default;
Reachability::~Reachability() = default;

Reachability& Reachability::sharedManager() {
    static Reachability* manager = [] {
        // Never destroyed (static objects' callbacks may ask it until the very end); its
        // watcher's thread is stopped by shutdown(), before main returns.
        static NoDestructor<Reachability> shared;
        TestReset::add([] { Reachability::sharedManager().resetForTesting(); });
        return &*shared;
    }();
    return *manager;
}

void Reachability::startMonitoring() {
    {
        std::lock_guard lock(mutex_);
        if (monitoring_ || shutDown_) return;
        monitoring_ = true;
        ++generation_;
    }
    auto look = [this] { report(hasUsableInterface() ? Status::ViaWiFi : Status::NotReachable); };
    // Watching first: a change while the interfaces are read now is told again.
    auto watcher = std::make_unique<LinkWatcher>(look);
    {
        std::lock_guard lock(mutex_);
        watcher_ = std::move(watcher);
    }
    look();
}

void Reachability::stopMonitoring() {
    std::unique_ptr<LinkWatcher> stopped;
    {
        std::lock_guard lock(mutex_);
        monitoring_ = false;
        ++generation_;
        stopped = std::move(watcher_);
    }
    // Its thread may be reporting, which takes the lock.
    stopped.reset();
}

void Reachability::shutdown() {
    {
        std::lock_guard lock(mutex_);
        shutDown_ = true;
    }
    stopMonitoring();
}

bool Reachability::isMonitoring() const {
    std::lock_guard lock(mutex_);
    return monitoring_;
}

void Reachability::setReachabilityStatusChangeBlock(StatusCallback callback) {
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

Reachability::Status Reachability::networkReachabilityStatus() const {
    std::lock_guard lock(mutex_);
    return status_;
}

bool Reachability::isReachable() const {
    const Status status = networkReachabilityStatus();
    return status == Status::ViaWWAN || status == Status::ViaWiFi;
}

void Reachability::setStatusForTesting(Status status) {
    report(status);
}

void Reachability::report(Status status) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        status_ = status;
        if (!monitoring_) return;
        generation = generation_;
    }
    RunLoop::main().post(unbound([this, status, generation] {
        StatusCallback callback;
        {
            std::lock_guard lock(mutex_);
            if (!monitoring_ || generation != generation_) return;
            callback = callback_;
        }
        if (callback) callback(status);
    }));
}

void Reachability::resetForTesting() {
    stopMonitoring();
    std::lock_guard lock(mutex_);
    shutDown_ = false;
    status_ = Status::Unknown;
    callback_ = nullptr;
}

}  // namespace sys
