/*
 * Keeps one mutex-guarded list of observers in order of addition and runs the matching callbacks
 * on the posting thread before the post returns. A post drops records whose weak owner has
 * expired, copies the matching ids and callbacks under the lock, then calls them with the lock
 * released. Callbacks may therefore add, remove or post, and each target is looked up again just
 * before its call.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

#include "platform/foundation/MainThread.h"
#include "platform/foundation/NoDestructor.h"

namespace sys {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NoDestructor<NotificationCenter> center;
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(std::weak_ptr<const void> owner,
                                                               std::string name, Callback callback,
                                                               const void* sender) {
    std::lock_guard lock(mutex_);
    // Read before `owner` is moved from below. Removal by owner compares this address, which the
    // weak pointer alone could not give once the owner is gone.
    const void* address = owner.lock().get();
    // Ids only grow, even across resetForTesting, so a kept id does not come to name a later
    // observer.
    const ObserverId id = nextId_++;
    observers_.push_back({id, std::move(name), address, std::move(owner), true, sender,
                          std::make_shared<Callback>(std::move(callback))});
    return id;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const void* owner, std::string name,
                                                               Callback callback,
                                                               const void* sender) {
    std::lock_guard lock(mutex_);
    const ObserverId id = nextId_++;
    // An empty weak pointer counts as expired; the false flag is what keeps a post from dropping
    // this record.
    observers_.push_back({id,
                          std::move(name),
                          owner,
                          {},
                          false,
                          sender,
                          std::make_shared<Callback>(std::move(callback))});
    return id;
}

void NotificationCenter::removeObserver(ObserverId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

void NotificationCenter::removeObserver(const void* owner) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_, [owner](const Observer& o) { return o.ownerAddress == owner; });
}

void NotificationCenter::removeObserver(const void* owner, std::string_view name) {
    std::lock_guard lock(mutex_);
    std::erase_if(observers_,
                  [&](const Observer& o) { return o.ownerAddress == owner && o.name == name; });
}

void NotificationCenter::post(std::string_view name, std::shared_ptr<const void> object,
                              Value userInfo) {
    if (checksThreadAffinity() && !isMainThread()) {
        expectMainThread("the notification \"" + std::string(name) + "\" posted");
    }
    const Notification note{std::string(name), std::move(object), std::move(userInfo)};
    std::vector<std::pair<ObserverId, std::shared_ptr<Callback>>> targets;
    {
        std::lock_guard lock(mutex_);
        // Clears expired observers of every name, not only the one posted.
        std::erase_if(observers_,
                      [](const Observer& o) { return o.weaklyOwned && o.owner.expired(); });
        for (const auto& o : observers_) {
            if (o.name != name) continue;
            // A null `sender` matches any post; a set one does not match a post without an object.
            if (o.sender && o.sender != note.object.get()) continue;
            // Sharing the callback keeps it alive while it runs, even if it removes its own
            // observer.
            targets.emplace_back(o.id, o.callback);
        }
    }
    for (const auto& [id, callback] : targets) {
        // An observer removed by an earlier callback of this post is not called.
        bool stillThere;
        {
            std::lock_guard lock(mutex_);
            stillThere =
                std::any_of(observers_.begin(), observers_.end(), [id = id](const Observer& o) {
                    return o.id == id && (!o.weaklyOwned || !o.owner.expired());
                });
        }
        if (stillThere) (*callback)(note);
    }
}

std::size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(observers_.begin(), observers_.end(), [&](const Observer& o) {
            // Expired records may stay listed until the next post, so they are left out here.
            return o.name == name && (!o.weaklyOwned || !o.owner.expired());
        }));
}

void NotificationCenter::resetForTesting() {
    std::lock_guard lock(mutex_);
    observers_.clear();
}

}  // namespace sys
