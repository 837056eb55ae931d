#pragma once

#include <mutex>
#include <string>

namespace sys {

// The hot-patch service's client. The app starts it with its app key; this client keeps the
// key and does nothing else: it never downloads, loads or runs code, whatever a service would
// offer.
class HotPatchService {
public:
    static HotPatchService& shared();
    HotPatchService(const HotPatchService&) = delete;
    HotPatchService& operator=(const HotPatchService&) = delete;

    // The key is kept and never logged.
    void startWithAppKey(std::string appKey);
    bool isStarted() const;
    std::string appKey() const;

    void resetForTesting();

private:
    HotPatchService() = default;

    mutable std::mutex mutex_;
    bool started_ = false;
    std::string appKey_;
};

}  // namespace sys
