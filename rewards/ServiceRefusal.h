#pragma once

#include <cstdint>
#include <string_view>

// What a failed answer of the service says of a request that moves money (a balance payment,
// a red packet's report). The service refuses some requests before its endpoint reads what
// they ask: an unknown path ("接口不存在"), an unreadable body, a repeated parameter, a
// signature, a limit, a login, a nonce missing, too long or of another request. Such a refusal
// says that this request did nothing, and nothing of an earlier one with the same nonce, which
// may have paid. Only the endpoint's own refusal, given once it has read the request, speaks of
// what the request asks; the service's trouble (500, 503), a code nobody knows and a lost answer
// say nothing at all. The endpoints' own refusals are known here by their code and text: one
// the client does not know counts as no word, so a payment that may have been made is asked
// again rather than dropped.
class ServiceRefusal {
public:
    // The envelope codes of a refusal: the request was not carried out.
    static constexpr std::int64_t kFirstRefusalCode = 400;
    static constexpr std::int64_t kLastRefusalCode = 499;
    static constexpr std::int64_t kNotFoundCode = 404;
    // The service's word on a payment asked for by its nonce alone that it holds no reply for.
    static constexpr std::string_view kNonceUnknownText = "nonce不存在";

    // The service refused the request itself (an envelope with a code of kFirstRefusalCode to
    // kLastRefusalCode), by its endpoint or before it: this request did nothing.
    static bool refused(std::int64_t code);
    // The balance payment's own refusal of what it pays (the receiver, the sender, the amount,
    // the message, the method, the balance), given once the payment was read: the service
    // holds no payment under its nonce, and makes none.
    static bool refusesPayment(std::int64_t code, std::string_view text);
    // The red-packet report's own refusal (no such red packet of his, or one never paid), which
    // trying again cannot mend.
    static bool refusesReport(std::int64_t code, std::string_view text);
    // A payment asked for by its nonce alone: the service holds no reply for the nonce.
    static bool nonceUnknown(std::int64_t code, std::string_view text);
};
