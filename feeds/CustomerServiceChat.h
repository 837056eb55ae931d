#pragma once

#include <memory>
#include <string>

namespace sys {
class ViewController;
}

// A goddess's application through the customer-service account: its chat is opened on the
// root navigator and, a moment later, the application text is sent in it.
class CustomerServiceChat {
public:
    static constexpr const char* kUserInfoPath = "/api/user/get_userinfo";
    static constexpr const char* kUserID = "31";
    static constexpr const char* kNickName = "客服小德";
    static constexpr double kMessageDelay = 1;

    CustomerServiceChat() = delete;

    // Asks for the account's record (observer `screen`, while it exists): a record opens the
    // chat under it, an empty record opens nothing, a failure opens it under the fixed id and
    // nickname. The text follows in that chat a second later, open or closed by then, while the
    // session that applied stands.
    static void apply(const std::shared_ptr<sys::ViewController>& screen, std::string message);
    static void open(const std::string& uid, const std::string& nickName, const std::string& avatar,
                     std::string message);
};
