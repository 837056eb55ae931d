#pragma once

#include <chrono>
#include <string>

namespace sys {

// Whether the XMPP server on 127.0.0.1:`port` takes logins for `domain` now: it accepts a
// connection, answers a stream header with its features, and they name a SASL mechanism. A
// server still starting accepts before its host can take a login, and a login it refuses then
// is refused for good; `patience` bounds the whole exchange.
bool offersLogins(int port, const std::string& domain, std::chrono::milliseconds patience);

}  // namespace sys
