/*
 * Matches a URL against the bound protocol and key, then hands it to the handler if that still
 * lives.
 */
#include "shell/foObjAction.h"

#include "shell/ActionProtocol.h"
#include "shell/ObjActionObject.h"

bool foObjAction::performActionWithUrl(const std::string& url) const {
    const auto target = ActionProtocol::targetOfUrl(protocol_, url);
    if (!target || target->key != entryKey_) return false;
    const auto handler = objAction_.lock();
    return handler && handler->performActionObjectWithUrl(url, target->query);
}
