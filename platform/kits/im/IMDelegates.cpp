/*
 * Keeps weak references under a mutex and calls the live ones outside it. Adding and removing also
 * sweep out expired entries. A posted round goes through the main run loop and ends in the same
 * forEach().
 */
#include "platform/kits/im/IMDelegates.h"

#include <algorithm>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"

namespace sys {

void IMDelegates::add(const std::weak_ptr<IMChatDelegate>& delegate) {
    const std::shared_ptr<IMChatDelegate> added = delegate.lock();
    if (!added) return;
    std::lock_guard lock(mutex_);
    std::erase_if(delegates_, [](const auto& d) { return d.expired(); });
    for (const auto& d : delegates_) {
        // Compared by identity, so a delegate added twice is told once.
        if (d.lock() == added) return;
    }
    delegates_.push_back(delegate);
}

void IMDelegates::remove(const IMChatDelegate* delegate) {
    std::lock_guard lock(mutex_);
    std::erase_if(delegates_, [delegate](const auto& d) {
        const auto live = d.lock();
        return !live || live.get() == delegate;
    });
}

void IMDelegates::clear() {
    std::lock_guard lock(mutex_);
    delegates_.clear();
}

void IMDelegates::forEach(const std::function<void(IMChatDelegate&)>& tell) {
    // The calls run on a copy, because a delegate calling add() or remove() would otherwise lock
    // the same mutex twice. One removed during the round can still be told.
    std::vector<std::weak_ptr<IMChatDelegate>> snapshot;
    {
        std::lock_guard lock(mutex_);
        snapshot = delegates_;
    }
    for (const auto& weak : snapshot) {
        if (auto delegate = weak.lock()) tell(*delegate);
    }
}

void IMDelegates::postToEach(const std::weak_ptr<IMDelegates>& delegates,
                             std::function<void(IMChatDelegate&)> tell) {
    RunLoop::main().post(unbound([delegates, tell = std::move(tell)] {
        // If the list is gone by now, the notice is dropped.
        if (auto live = delegates.lock()) live->forEach(tell);
    }));
}

}  // namespace sys
