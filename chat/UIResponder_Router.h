#pragma once

#include <any>
#include <functional>
#include <map>
#include <string>

namespace sys {
class Responder;
}

// What travels with a router event, by name: values or objects (the bubble's tap carries its
// MessageModel under "message", as a std::shared_ptr<MessageModel>).
using RouterUserInfo = std::map<std::string, std::any, std::less<>>;

// A responder that answers router events instead of handing them on. No screen of the app is
// one, so an event climbs to the end of the chain.
class RouterEventResponder {
public:
    virtual ~RouterEventResponder() = default;
    virtual void routerEventWithName(const std::string& eventName,
                                     const RouterUserInfo& userInfo) = 0;
};

// An event handed up the responder chain from `responder`: each responder passes it to its
// next one, up to the first that answers it (a RouterEventResponder).
void routerEventWithName(const sys::Responder& responder, const std::string& eventName,
                         const RouterUserInfo& userInfo);
