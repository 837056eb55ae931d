#pragma once

#include <string>

#include "platform/foundation/Value.h"

namespace sys {
class Responder;
}

// An event handed up the responder chain: each responder passes it to its next one. No screen
// answers one today, so an event climbs to the end of the chain.
void routerEventWithName(const sys::Responder& responder, const std::string& eventName,
                         const sys::Value& userInfo);
