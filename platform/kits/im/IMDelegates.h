#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/kits/im/IMChatDelegate.h"

namespace sys {

// The IM client's chat delegates: held weakly, each once, told in the order they were added.
// Thread-safe; a delegate may add or remove delegates while it is being told.
class IMDelegates {
public:
    void add(const std::weak_ptr<IMChatDelegate>& delegate);
    void remove(const IMChatDelegate* delegate);
    void clear();
    // Calls `tell` for each delegate that is still alive, on the calling thread.
    void forEach(const std::function<void(IMChatDelegate&)>& tell);
    // The same, from any thread: the delegates hear it on the main run loop.
    static void postToEach(const std::weak_ptr<IMDelegates>& delegates,
                           std::function<void(IMChatDelegate&)> tell);

private:
    std::mutex mutex_;
    std::vector<std::weak_ptr<IMChatDelegate>> delegates_;
};

}  // namespace sys
