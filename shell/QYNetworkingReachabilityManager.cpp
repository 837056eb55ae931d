/*
 * Listens for network changes and, on a usable one, retries pending award reports before restoring
 * the IM link by reconnecting or logging in.
 */
#include "shell/QYNetworkingReachabilityManager.h"

#include "account/UserCenter.h"
#include "chat/AwardSendReporter.h"
#include "chat/LianxuPushManger.h"
#include "platform/kits/im/IMClient.h"
#include "platform/net/Reachability.h"

void QYNetworkingReachabilityManager::startObserveNetworking() {
    auto& monitor = sys::Reachability::sharedManager();
    monitor.startMonitoring();
    monitor.setReachabilityStatusChangeBlock([](sys::Reachability::Status status) {
        // Any other status ends here, before anything is retried.
        if (status != sys::Reachability::Status::ViaWWAN &&
            status != sys::Reachability::Status::ViaWiFi) {
            return;
        }
        AwardSendReporter::sharedInstance().retryPending();
        auto& im = sys::IMClient::shared();
        // A logged-in account whose connection is down (also after reconnecting gave up) tries
        // it now that the network changed.
        if (im.isLoggedIn()) {
            im.reconnectNow();
            // Keeps the login below for a logged-out client; a logged-in one only reconnects.
            return;
        }
        if (!UserCenter::hasLogin()) return;
        // No user record means no login attempt, even though hasLogin() was true.
        if (const auto user = UserCenter::sharedInstance().currentUserInfo()) {
            LianxuPushManger::sharedInstance().loginTavimore(*user);
        }
    });
}

void QYNetworkingReachabilityManager::stopObserveNetworking() {
    sys::Reachability::sharedManager().stopMonitoring();
}
