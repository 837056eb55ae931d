/*
 * Keeps one shared dispatcher in a resettable holder and offers a URL to its protocols in list
 * order.
 */
#include "shell/foAction.h"

#include "platform/foundation/ResettableInstance.h"
#include "shell/ActionProtocol.h"

namespace {

sys::ResettableInstance<foAction>& actionInstance() {
    static sys::ResettableInstance<foAction> holder;
    return holder;
}

}  // namespace

std::shared_ptr<foAction> foAction::sharedInstance() {
    return actionInstance().get([] { return std::make_shared<foAction>(Key{}); });
}

void foAction::purgeSharedInstance() {
    actionInstance().reset();
}

bool foAction::performActionWithUrl(const std::string& url) const {
    for (const auto& protocol : protocols_) {
        // A null entry is skipped, so it can't stop the protocols behind it from being asked.
        if (protocol && protocol->performActionProtocolWithUrl(url)) return true;
    }
    return false;
}
