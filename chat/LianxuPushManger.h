#pragma once

#include <string>
#include <string_view>

class UserInfo;

inline constexpr const char* NOTI_LIANXU_LOGINSUCCESS = "NOTI_LIANXU_LOGINSUCCESS";

// The glue between the signed-in user and the IM service: the user's IM account (a name and
// a password derived from the user id) and its login.
//
// The password derivation's salt is the setting "im_password_salt" (sys::Config); it must
// match the service's. It has no built-in value: unset, the password still derives, from the
// chat id alone, and no login will match a service that uses a salt.
class LianxuPushManger {
public:
    static LianxuPushManger& sharedInstance();

    LianxuPushManger(const LianxuPushManger&) = delete;
    LianxuPushManger& operator=(const LianxuPushManger&) = delete;

    // The IM account name of a user: 16 lower-case hex digits, the middle of the MD5 of the id
    // ("abc" -> "3cd24fb0d6963f7d"); "" for an empty id.
    static std::string chatIDForUserID(std::string_view userID);

    // Logs the user's IM account in, asynchronously; nothing for a user without an id. Once
    // the service answers, the local data are loaded, and on success NOTI_LIANXU_LOGINSUCCESS
    // is posted.
    void loginTavimore(const UserInfo& user);
    // Brings the IM client's local store up to date and loads it with its conversations.
    void loadDataFromDatabase();

private:
    LianxuPushManger() = default;

    static std::string passwordForChatID(std::string_view chatID);
};
