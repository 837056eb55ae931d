#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/uikit/LocalNotification.h"

class UserInfo;

inline constexpr const char* NOTI_LIANXU_LOGINSUCCESS = "NOTI_LIANXU_LOGINSUCCESS";
inline constexpr const char* NOTI_UNREADMESSAGECHANGE = "NOTI_UNREADMESSAGECHANGE";

// The glue between the signed-in user and the IM service: the user's IM account (a name and
// a password derived from the user id) and its login.
//
// The password derivation's salt is the setting "im_password_salt" (sys::Config); it must
// match the service's. It has no built-in value: unset, no login is tried (the log says why),
// since a password derived from the chat id alone could be derived by anyone.
class LianxuPushManger {
public:
    static LianxuPushManger& sharedInstance();

    LianxuPushManger(const LianxuPushManger&) = delete;
    LianxuPushManger& operator=(const LianxuPushManger&) = delete;

    // The IM account name of a user: 16 lower-case hex digits, the middle of the MD5 of the id
    // ("abc" -> "3cd24fb0d6963f7d"); "" for an empty id.
    static std::string chatIDForUserID(std::string_view userID);

    // Registers the IM client (app key, push certificate name), hands it the launch, forwards
    // the application's state changes to it and follows logins and logouts; an IM payload that
    // launched the app is handled as a received one.
    void setupPushApplication(const sys::Value& launchOptions);
    static void registerDeviceTokenWithApplication(const sys::Data& deviceToken);
    static void registerDeviceTokenFailWithApplication(const sys::Error& error);
    // Hands the payload to the IM client and refreshes the unread count; when the app was not
    // active it also opens the message tab.
    void didReceiveRemoteNotificationWithApplication(const sys::Value& payload);
    // The same for a local notification, whatever the state.
    void didReceiveLocalNotificationWithApplication(const sys::LocalNotification& notification);

    // Logs the user's IM account in, asynchronously; nothing for a user without an id. Once
    // the service answers, the local data are loaded, and on success NOTI_LIANXU_LOGINSUCCESS
    // is posted.
    void loginTavimore(const UserInfo& user);
    // Brings the IM client's local store up to date and loads it with its conversations.
    void loadDataFromDatabase();

private:
    LianxuPushManger() = default;

    static void refreshUnreadCount();
    static void openMessageTab();

    static std::string passwordForChatID(std::string_view chatID);
};
