#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/demoservice/ApiReply.h"
#include "tools/demoservice/ApiRequest.h"
#include "tools/demoservice/ServiceDefinition.h"

namespace demoservice {

// The codes sent by "SMS" to sign in with. A code lives ten minutes and dies after five wrong
// tries; asking for codes and trying wrong ones is limited per number and per client address
// within an hour, so a six-digit code cannot be guessed by trying.
class LoginCodes {
public:
    static constexpr std::int64_t kLifetimeSeconds = 600;
    static constexpr std::int64_t kMaxWrongTries = 5;
    static constexpr std::int64_t kWindowSeconds = 3600;
    static constexpr std::int64_t kCodesPerNumber = 5;
    static constexpr std::int64_t kCodesPerAddress = 20;
    static constexpr std::int64_t kWrongTriesPerAddress = 20;

    static void addTables(ServiceDefinition& service);

    // A new code for the number in place of its earlier one; ApiError 429 past the limits.
    static std::string issue(const ApiRequest& request, const std::string& mobile);

    // Uses the number's code up when `code` is it (none is answered). Otherwise the refusal to
    // answer; a wrong try is counted, and the refusal keeps that count.
    static std::optional<ApiReply> redeem(const ApiRequest& request, const std::string& mobile,
                                          const std::string& code);
};

}  // namespace demoservice
