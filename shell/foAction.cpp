#include "shell/foAction.h"

#include <mutex>

#include "platform/foundation/TestReset.h"
#include "shell/ActionProtocol.h"

namespace {

struct ActionInstance {
    std::mutex mutex;
    std::shared_ptr<foAction> action;
};

ActionInstance& actionInstance() {
    static ActionInstance holder;
    static const bool registered =
        (sys::TestReset::add([] { foAction::purgeSharedInstance(); }), true);
    (void)registered;
    return holder;
}

}  // namespace

std::shared_ptr<foAction> foAction::sharedInstance() {
    ActionInstance& holder = actionInstance();
    std::lock_guard lock(holder.mutex);
    if (!holder.action) holder.action = std::make_shared<foAction>(Key{});
    return holder.action;
}

void foAction::purgeSharedInstance() {
    ActionInstance& holder = actionInstance();
    std::lock_guard lock(holder.mutex);
    holder.action.reset();
}

bool foAction::performActionWithUrl(const std::string& url) const {
    for (const auto& protocol : protocols_) {
        if (protocol && protocol->performActionProtocolWithUrl(url)) return true;
    }
    return false;
}
