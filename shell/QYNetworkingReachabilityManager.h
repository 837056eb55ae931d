#pragma once

// Watches the network: when it comes back (cellular or Wi-Fi), red-packet reports still pending
// go out again; while the IM client is logged out and a user is signed in, the user's IM
// account logs in again, and a logged-in account whose connection is down tries it at once.
class QYNetworkingReachabilityManager {
public:
    static void startObserveNetworking();
    static void stopObserveNetworking();
};
