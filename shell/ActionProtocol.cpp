/*
 * Turns a URL into a lookup key, finds the handler class name stored under that key, creates the
 * handler and passes it the URL with its query. Every step that finds nothing ends in false.
 */
#include "shell/ActionProtocol.h"

#include "platform/foundation/URL.h"
#include "platform/uikit/ClassRegistry.h"
#include "shell/ObjActionObject.h"
#include "ui/LibUtil.h"

std::optional<ActionProtocol::Target> ActionProtocol::targetOfUrl(const std::string& protocol,
                                                                  const std::string& url) {
    if (protocol.empty() || url.empty()) return std::nullopt;
    if (url.find(protocol) == std::string::npos) return std::nullopt;
    const auto parsed = sys::URL::parse(url);
    if (!parsed) return std::nullopt;
    // Keys are compared as written: a handler registered under "Open/item" takes only a URL
    // whose host is written "Open".
    Target target{parsed->writtenHost + parsed->path, std::nullopt};
    if (target.key.empty()) return std::nullopt;
    if (parsed->query) target.query = LibUtil::decomposeUrl(*parsed->query);
    return target;
}

bool ActionProtocol::performActionProtocolWithUrl(const std::string& url) const {
    const auto target = targetOfUrl(protocol_, url);
    if (!target) return false;
    const auto entry = entryMap_.find(target->key);
    // An empty class name counts as no registration, so the class registry is not asked for it.
    if (entry == entryMap_.end() || entry->second.empty()) return false;
    const auto handler = sys::ClassRegistry::create<ObjActionObject>(entry->second);
    if (!handler) return false;
    return handler->performActionObjectWithUrl(url, target->query);
}
