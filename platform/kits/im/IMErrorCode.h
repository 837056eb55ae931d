#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Error.h"

namespace sys {

// Codes of the errors the IM client reports; the error's domain is the text to show.
enum class IMErrorCode : std::int64_t {
    LoginRefused = 201,
    NotLoggedIn = 202,
    MessageLost = 203,
    ConnectionLost = 204,
    LoggedInElsewhere = 205,
    AttachmentFailed = 206,
    InvalidMessage = 207,
    StoreDamaged = 301,
    StoreTooNew = 302,
    StoreFailed = 303,
};

inline Error imError(IMErrorCode code, std::string text) {
    return Error{std::move(text), static_cast<std::int64_t>(code)};
}

}  // namespace sys
