#include "chat/LianxuPushManger.h"

#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "homes/HomeManagerView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/kits/im/IMClient.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/PushManager.h"
#include "ui/LibUtil.h"

namespace {

// The 16 digits in the middle of an MD5 text.
std::string middleOfMd5(std::string_view text) {
    return LibUtil::md5(text).substr(8, 16);
}

// The application notifications the IM client follows.
struct Forwarded {
    const char* notification;
    sys::IMApplicationEvent event;
};

constexpr Forwarded kForwarded[] = {
    {sys::kApplicationDidEnterBackgroundNotification, sys::IMApplicationEvent::DidEnterBackground},
    {sys::kApplicationWillEnterForegroundNotification,
     sys::IMApplicationEvent::WillEnterForeground},
    {sys::kApplicationDidBecomeActiveNotification, sys::IMApplicationEvent::DidBecomeActive},
    {sys::kApplicationWillResignActiveNotification, sys::IMApplicationEvent::WillResignActive},
    {sys::kApplicationDidReceiveMemoryWarningNotification,
     sys::IMApplicationEvent::DidReceiveMemoryWarning},
    {sys::kApplicationWillTerminateNotification, sys::IMApplicationEvent::WillTerminate},
    {sys::kApplicationProtectedDataWillBecomeUnavailable,
     sys::IMApplicationEvent::ProtectedDataWillBecomeUnavailable},
    {sys::kApplicationProtectedDataDidBecomeAvailable,
     sys::IMApplicationEvent::ProtectedDataDidBecomeAvailable},
};

// The screens on which incoming messages are seen already.
bool messagesAreOnScreen() {
    const auto delegate = AppDelegate::current();
    const auto navigator = delegate ? delegate->rootNavigatorController() : nullptr;
    const auto top = navigator ? navigator->topViewController() : nullptr;
    if (!top) return false;
    for (const char* name : {"MsgListVC", "MessageManagerVC", "SmsListVC"}) {
        if (sys::ClassRegistry::isKindOf(*top, name)) return true;
    }
    return false;
}

}  // namespace

LianxuPushManger& LianxuPushManger::sharedInstance() {
    static LianxuPushManger instance;
    return instance;
}

void LianxuPushManger::setupPushApplication(const sys::Value& launchOptions) {
    auto& client = sys::IMClient::shared();
    client.registerApp(AppKeys::imAppKey(), AppKeys::imPushCertName());
    client.applicationDidFinishLaunching(launchOptions);

    auto& center = sys::NotificationCenter::defaultCenter();
    for (const Forwarded& forwarded : kForwarded) {
        center.addObserver(this, forwarded.notification,
                           [event = forwarded.event](const sys::Notification&) {
                               sys::IMClient::shared().applicationEvent(event);
                           });
    }
    center.addObserver(this, UserCenterLoginNotification, [](const sys::Notification&) {
        if (const auto user = UserCenter::sharedInstance().currentUserInfo()) {
            LianxuPushManger::sharedInstance().loginTavimore(*user);
        }
    });
    center.addObserver(this, UserCenterLogoutNotification,
                       [](const sys::Notification&) { sys::IMClient::shared().logoff(true); });

    const sys::Value& payload = launchOptions[sys::kApplicationLaunchOptionsRemoteNotificationKey];
    if (payload.isDictionary() && !PushManager::isVexro(payload)) {
        didReceiveRemoteNotificationWithApplication(payload);
    }
}

void LianxuPushManger::registerDeviceTokenWithApplication(const sys::Data& deviceToken) {
    sys::IMClient::shared().registerDeviceToken(deviceToken);
}

void LianxuPushManger::registerDeviceTokenFailWithApplication(const sys::Error& error) {
    sys::IMClient::shared().failToRegisterDeviceToken(error);
}

void LianxuPushManger::didReceiveRemoteNotificationWithApplication(const sys::Value& payload) {
    sys::IMClient::shared().receiveRemoteNotification(payload);
    refreshUnreadCount();
    if (sys::Application::shared().applicationState() != sys::ApplicationState::Active) {
        openMessageTab();
    }
}

void LianxuPushManger::didReceiveLocalNotificationWithApplication(
    const sys::LocalNotification& notification) {
    sys::IMClient::shared().receiveLocalNotification(notification);
    refreshUnreadCount();
    openMessageTab();
}

void LianxuPushManger::refreshUnreadCount() {
    if (UserCenter::hasLogin()) {
        sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
    }
}

void LianxuPushManger::openMessageTab() {
    if (!UserCenter::hasLogin() || messagesAreOnScreen()) return;
    if (const auto bar = HomeManagerView::forCurrentRole()) {
        bar->pushControllerToIndex(HomeTabIndexMessage);
    }
}

std::string LianxuPushManger::chatIDForUserID(std::string_view userID) {
    if (userID.empty()) return {};
    return middleOfMd5(userID);
}

std::string LianxuPushManger::passwordForChatID(std::string_view chatID) {
    return middleOfMd5(std::string(chatID) + sys::Config::shared().get("im_password_salt"));
}

void LianxuPushManger::loginTavimore(const UserInfo& user) {
    if (user.userID().empty()) return;
    if (sys::Config::shared().get("im_password_salt").empty()) {
        sys::Log::write("IM login not tried: the setting im_password_salt is empty");
        return;
    }
    std::string chatID = chatIDForUserID(user.userID());
    std::string password = passwordForChatID(chatID);
    sys::IMClient::shared().asyncLogin(
        std::move(chatID), std::move(password),
        [](const sys::Value& loginInfo, std::optional<sys::Error> error) {
            auto& manager = LianxuPushManger::sharedInstance();
            manager.loadDataFromDatabase();
            if (loginInfo.isDictionary() && !error) {
                sys::NotificationCenter::defaultCenter().post(NOTI_LIANXU_LOGINSUCCESS);
            }
        });
}

void LianxuPushManger::loadDataFromDatabase() {
    auto& client = sys::IMClient::shared();
    if (!client.migrateLocalData()) client.loadLocalData();
    client.loadAllConversationsFromDatabase(true);
}
