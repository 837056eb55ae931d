#include "chat/UIResponder_Router.h"

#include "platform/uikit/Responder.h"

void routerEventWithName(const sys::Responder& responder, const std::string& eventName,
                         const sys::Value& userInfo) {
    if (const auto next = responder.nextResponder())
        routerEventWithName(*next, eventName, userInfo);
}
