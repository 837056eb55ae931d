#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

namespace sys {

struct Notification {
    std::string name;
    // The sender, or none. Observers that filter by sender compare its address.
    std::shared_ptr<const void> object;
    Value userInfo;
};

// App-wide events by name. Posting is synchronous, in the order the observers were added, and
// on the main thread only: observers update views and models, which live there. A worker hands
// its news to the main run loop and posts from there; a post from any other thread ends the
// process in the builds that check thread affinity (platform/foundation/MainThread.h), so a
// missed hop fails its test. Observers may be added and removed from any thread. An observer
// whose owner has gone away is skipped and forgotten.
class NotificationCenter {
public:
    using Callback = std::function<void(const Notification&)>;
    using ObserverId = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // `owner` is held weakly; `sender`, when given, restricts the observer to that object.
    ObserverId addObserver(std::weak_ptr<const void> owner, std::string name, Callback callback,
                           const void* sender = nullptr);
    // For owners that live as long as the process (singletons): identified by address only.
    ObserverId addObserver(const void* owner, std::string name, Callback callback,
                           const void* sender = nullptr);

    void removeObserver(ObserverId id);
    // Every observer of that owner, or only those for `name`.
    void removeObserver(const void* owner);
    void removeObserver(const void* owner, std::string_view name);

    void post(std::string_view name, std::shared_ptr<const void> object = nullptr,
              Value userInfo = {});

    std::size_t observerCount(std::string_view name) const;
    void resetForTesting();

private:
    struct Observer {
        ObserverId id;
        std::string name;
        const void* ownerAddress;
        std::weak_ptr<const void> owner;
        bool weaklyOwned;
        const void* sender;
        std::shared_ptr<Callback> callback;
    };

    mutable std::recursive_mutex mutex_;
    std::vector<Observer> observers_;
    ObserverId nextId_ = 1;
};

}  // namespace sys
