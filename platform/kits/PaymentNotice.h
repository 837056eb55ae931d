#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/foundation/BoundStep.h"

namespace sys {

// How a payment provider tells the merchant's service that an order was paid: a POST of the
// order's fields to the service's notification address, signed with the key the provider and
// the merchant share (the setting "pay_notify_key"), so that nobody else can mark an order
// paid. The demo kits play the provider and send it when a person confirms a payment; the
// demo service checks it with the same rule.
class PaymentNotice {
public:
    using Fields = std::map<std::string, std::string>;

    static constexpr const char* kPath = "/callback/pay/notify";
    static constexpr const char* kSignKey = "sign";

    // Lower-case hex HMAC-SHA1 over "k1=v1&k2=v2..." of the fields in key order ("sign" left
    // out). An empty key signs nothing: the empty text.
    static std::string sign(const std::string& key, const Fields& fields);

    // Sends the fields (with their signature) to the API host's notification address and calls
    // `done` on the main run loop with whether the service took it. Without a key nothing is
    // sent and `done` hears false.
    static void send(Fields fields, BoundStep<void(bool accepted)> done);
};

}  // namespace sys
