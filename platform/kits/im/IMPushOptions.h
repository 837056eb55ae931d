#pragma once

#include <cstdint>
#include <string>

namespace sys {

// A message's extension may carry the sender's own wording of its push: a dictionary under
// kIMPushExtKey whose kIMPushTitleKey text the push (and a local notification) shows.
inline constexpr const char* kIMPushExtKey = "im_push_ext";
inline constexpr const char* kIMPushTitleKey = "im_push_title";

// How the service words the pushes of this account's messages.
struct IMPushOptions {
    // 0: only "a new message"; 1: the sender and a summary of the message.
    std::int64_t displayStyle = 0;
    // The name the pushes show for this account.
    std::string nickname;
    friend bool operator==(const IMPushOptions&, const IMPushOptions&) = default;
};

}  // namespace sys
