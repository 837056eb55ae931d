#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/kits/im/IMMessage.h"
#include "platform/uikit/LocalNotification.h"

class UserInfo;

inline constexpr const char* NOTI_LIANXU_LOGINSUCCESS = "NOTI_LIANXU_LOGINSUCCESS";
inline constexpr const char* NOTI_UNREADMESSAGECHANGE = "NOTI_UNREADMESSAGECHANGE";

// The one binding of the application to the IM client: registers it, forwards the app's life
// cycle, device token and notifications to it, logs the signed-in user's IM account in and off,
// answers unread counts and per-user conversation operations, reacts to arriving messages
// (alert, and a local notification while the app is not active) and posts the unread-change
// notification whenever the client says the store's unread counts changed, in any state.
//
// The IM account of a user: the chat id (the middle 16 hex digits of the MD5 of the user id) and
// the password the service issued at sign-in (UserInfo::imPassword). For a service that issues
// none, a password derived from the chat id with the setting "im_password_salt" (sys::Config)
// stands in; should the salt then be empty, no login is tried. Salt and passwords are never
// logged.
//
// Everything but the static queries runs on the main run loop.
class LianxuPushManger {
public:
    // Arrivals closer than this to the last alert make no sound and no vibration.
    static constexpr double kAlertIntervalSeconds = 3.0;

    static LianxuPushManger& sharedInstance();

    LianxuPushManger(const LianxuPushManger&) = delete;
    LianxuPushManger& operator=(const LianxuPushManger&) = delete;
    ~LianxuPushManger();

    // The IM account name of a user: 16 lower-case hex digits, the middle of the MD5 of the id
    // ("abc" -> "3cd24fb0d6963f7d"); "" for an empty id.
    static std::string chatIDForUserID(std::string_view userID);
    // The chat id of the service's own account (SystemChatUserID), worked out once: the
    // per-message and per-row checks compare against it.
    static const std::string& systemChatID();
    // The IM password of a chat id (the middle of the MD5 of the chat id and the salt).
    static std::string passwordForChatID(std::string_view chatID);
    // The push certificate name handed to the IM client at registration.
    static std::string apnsCertName();

    // At launch: registers the IM client (app key, push certificate name), hands it the launch,
    // becomes its chat delegate, forwards the application's state changes to it and follows
    // logins and logouts; an IM payload that launched the app is handled as a received one.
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
    // is posted; on a failure the unread counts are refreshed from the account's store.
    void loginTavimore(const UserInfo& user);
    // The session's sign-in and sign-out.
    void userLogin();
    void userLogout();
    // Logs the IM account off, keeping the device token bound.
    void loginOff();
    // Brings the IM client's local store up to date and loads it with its conversations.
    void loadDataFromDatabase();

    // Unread messages of all conversations in the account's local store, as the conversation
    // list counts them: also while its login fails or the connection is away; 0 once logged
    // off (no store is open).
    static std::int64_t loadAllUnreaderNumber();
    // The one-to-one conversation with the user: its unread count (0 for no id), marking it
    // read, removing it (false for no id or when the client fails).
    static std::int64_t conversationUnreadNumberWithUid(const std::optional<std::string>& uid);
    static void makeConversationAllMessageAsRead(const std::optional<std::string>& uid);
    static bool deleteConversationByUid(const std::optional<std::string>& uid, bool deleteMessages);
    // The conversations of every non-empty id in one request; false for an empty list.
    static bool deleteConversationByUids(const std::vector<std::string>& uids, bool deleteMessages);
    static bool isLoggedIn();
    static bool isConnected();
    static bool isAutoLogin();

    // The name the account's pushes show, with the message details shown: for a non-empty
    // name, on the background queue, the client's push options become display style 1 with
    // the name, are handed to the service, and the client's push nickname is set.
    void setApnsNickName(const std::string& nickname);
    // A tap on the new-message view: nothing to do.
    void clickNewMessageView();
    // The end of a delivery of messages kept while the account was away: the new-message alert,
    // then the unread counts refreshed. (The client's own end of that delivery only refreshes
    // the counts: see ChatCallbacks.)
    void didFinishedReceiveOfflineMessages(const std::vector<sys::IMMessagePtr>& offlineMessages);

    // Posts NOTI_UNREADMESSAGECHANGE on the next turn of the main run loop while a user is
    // signed in then.
    void refreshMessageNumber();
    // The new-message sound and vibration as the settings allow, at most once per
    // kAlertIntervalSeconds of the run loop's monotonic clock.
    void playSoundAndVibration();
    // A local notification for a message that arrived while the app was not active; the app's
    // badge shows the unread total.
    void showLocalNotificationWithMessage(const sys::IMMessage& message);
    // Selects the message tab unless a message screen is on top (signed in only).
    void pushToMessageController();

    // No alert given yet.
    void resetForTesting();

private:
    class ChatCallbacks;

    LianxuPushManger();

    void registerTavimorNotification();
    void unRegisterTavimorNotification();
    void setupNotifiers();
    void didReceiveMessage(const sys::IMMessage& message);

    std::shared_ptr<ChatCallbacks> callbacks_;
    std::optional<double> lastAlertTime_;
};
