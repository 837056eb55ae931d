#include "platform/net/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"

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

Reachability& Reachability::sharedManager() {
    static Reachability* manager = [] {
        static Reachability shared;
        TestReset::add([] { Reachability::sharedManager().resetForTesting(); });
        return &shared;
    }();
    return *manager;
}

void Reachability::startMonitoring() {
    {
        std::lock_guard lock(mutex_);
        if (monitoring_) return;
        monitoring_ = true;
        ++generation_;
    }
    report(hasUsableInterface() ? Status::ViaWiFi : Status::NotReachable);
}

void Reachability::stopMonitoring() {
    std::lock_guard lock(mutex_);
    monitoring_ = false;
    ++generation_;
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
    RunLoop::main().post([this, status, generation] {
        StatusCallback callback;
        {
            std::lock_guard lock(mutex_);
            if (!monitoring_ || generation != generation_) return;
            callback = callback_;
        }
        if (callback) callback(status);
    });
}

void Reachability::resetForTesting() {
    std::lock_guard lock(mutex_);
    monitoring_ = false;
    ++generation_;
    status_ = Status::Unknown;
    callback_ = nullptr;
}

}  // namespace sys
