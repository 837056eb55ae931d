/*
 * Signs an order's fields, posts them to the API host and reduces the outcome to a yes or no. The
 * key is read from the settings on each send(), and a missing key, a failed request and a refusal
 * all reach done as false.
 */
#include "platform/kits/PaymentNotice.h"

#include <cstdint>
#include <memory>

#include "platform/foundation/Config.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UnboundStep.h"
#include "platform/net/HttpClient.h"

namespace sys {

std::string PaymentNotice::sign(const std::string& key, const Fields& fields) {
    if (key.empty()) return {};
    std::string text;
    // The map iterates in name order, so b=2 and a=1 are signed as a=1&b=2 however they were
    // added.
    for (const auto& [name, value] : fields) {
        if (name == kSignKey) continue;
        if (!text.empty()) text += '&';
        text += name + "=" + value;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : Digest::hmacSha1(key, text)) {
        // High half first: byte 0x3a becomes 3, then a.
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0x0f];
    }
    return hex;
}

void PaymentNotice::send(Fields fields, BoundStep<void(bool accepted)> done) {
    const std::string key = Config::shared().get("pay_notify_key");
    if (key.empty()) {
        // Posted, so done does not run inside send() here either.
        RunLoop::main().post(unbound([done = std::move(done)] { done(false); }));
        return;
    }
    fields[kSignKey] = sign(key, fields);
    Dictionary parameters;
    for (const auto& [name, value] : fields) parameters.set(name, value);
    HttpClient::shared().post(
        kPath, Value(std::move(parameters)),
        [done](const std::shared_ptr<HttpOperation>&, const Value& reply) {
            // A reply that arrives can still be a refusal: errCode must be a number equal to 200.
            done(reply["errCode"].isNumber() && reply["errCode"].asInt() == 200);
        },
        [done](const std::shared_ptr<HttpOperation>&, const Error&) { done(false); });
}

}  // namespace sys
