/*
 * Climbs the responder chain, starting after the sender itself, and stops at the first
 * RouterEventResponder; if there is none, the event ends unanswered.
 */
#include "chat/UIResponder_Router.h"

#include "platform/uikit/Responder.h"

void routerEventWithName(const sys::Responder& responder, const std::string& eventName,
                         const RouterUserInfo& userInfo) {
    for (auto next = responder.nextResponder(); next; next = next->nextResponder()) {
        if (auto* answering = dynamic_cast<RouterEventResponder*>(next.get())) {
            answering->routerEventWithName(eventName, userInfo);
            return;
        }
    }
}
