#include "chat/LianxuPushManger.h"

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "account/UserInfo.h"
#include "chat/AwardSendReporter.h"
#include "chat/MessageExt.h"
#include "chat/SystemChatUserID.h"
#include "homes/HomeManagerView.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TestReset.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/im/IMChatDelegate.h"
#include "platform/kits/im/IMClient.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/PushManager.h"
#include "shell/drapolixAppDelegate.h"
#include "ui/DeviceLocale.h"
#include "ui/LibUtil.h"

namespace {

constexpr const char* kPasswordSaltSetting = "im_password_salt";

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
    {sys::kApplicationDidFinishLaunchingNotification, sys::IMApplicationEvent::DidFinishLaunching},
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
    const auto navigator = AppDelegate::currentRootNavigator();
    const auto top = navigator ? navigator->topViewController() : nullptr;
    if (!top) return false;
    for (const char* name : {"MsgListVC", "MessageManagerVC", "SmsListVC"}) {
        if (sys::ClassRegistry::isKindOf(*top, name)) return true;
    }
    return false;
}

// The alert body of a message that arrives while the app is not active.
std::string alertBodyFor(const sys::IMMessage& message, const sys::IMPushOptions& options) {
    const sys::Value ext = MessageExt::trustedExt(message);
    const sys::Value& pushExt = ext[sys::kIMPushExtKey];
    if (pushExt.isDictionary() && pushExt.count() > 0) {
        std::string title = MessageExt::stringForKey(pushExt, sys::kIMPushTitleKey);
        if (!title.empty()) return title;
    }
    const auto body = message.firstBody();
    if (options.displayStyle != 1 || !body) return "您有一条新消息";
    const std::string nickname =
        MessageExt::stringForKey(ext[MessageExt::kSender], MessageExt::kNickname);
    switch (body->type) {
        case sys::IMBodyType::Text:
            return nickname + "：" + body->text;
        case sys::IMBodyType::Image:
            return nickname + "发了一张图片";
        case sys::IMBodyType::Video:
            return nickname + "发了一段视频";
        case sys::IMBodyType::Location:
            return nickname + "发了一个位置";
        case sys::IMBodyType::Voice:
            return nickname + "发了一段音频";
    }
    return "您有一条新消息";
}

}  // namespace

// The IM client holds its chat delegates weakly; this is the glue's, alive as long as the glue.
class LianxuPushManger::ChatCallbacks : public sys::IMChatDelegate {
public:
    explicit ChatCallbacks(LianxuPushManger& glue) : glue_(glue) {}

    void didReceiveMessage(const sys::IMMessagePtr& message) override {
        if (message) glue_.didReceiveMessage(*message);
    }
    void didAutoLoginWithInfo(const sys::Value&, const std::optional<sys::Error>&) override {
        // The glue logs in on its own triggers only.
        sys::IMClient::shared().disableAutoLogin();
    }
    void didAutoReconnectFinishedWithError(const std::optional<sys::Error>&) override {
        sys::NotificationCenter::defaultCenter().post(NOTI_LIANXU_LOGINSUCCESS);
    }
    // What the service kept while the account was away is stored now: counts and lists
    // built before it are out of date.
    void didFinishedReceiveOfflineMessages() override { glue_.refreshMessageNumber(); }
    // The store's unread counts changed (a message kept, a mark read, a conversation gone),
    // whatever state the app is in: the lists and the tab bars read them again.
    void didUnreadMessagesCountChanged() override { glue_.refreshMessageNumber(); }

private:
    LianxuPushManger& glue_;
};

LianxuPushManger& LianxuPushManger::sharedInstance() {
    static LianxuPushManger& instance = []() -> LianxuPushManger& {
        static LianxuPushManger glue;
        sys::TestReset::add([] { glue.resetForTesting(); });
        return glue;
    }();
    return instance;
}

LianxuPushManger::LianxuPushManger() : callbacks_(std::make_shared<ChatCallbacks>(*this)) {}

LianxuPushManger::~LianxuPushManger() = default;

void LianxuPushManger::resetForTesting() {
    lastAlertTime_.reset();
}

std::string LianxuPushManger::apnsCertName() {
    return AppKeys::imPushCertName();
}

void LianxuPushManger::setupPushApplication(const sys::Value& launchOptions) {
    auto& client = sys::IMClient::shared();
    client.registerApp(AppKeys::imAppKey(), apnsCertName());
    client.applicationDidFinishLaunching(launchOptions);
    registerTavimorNotification();
    setupNotifiers();

    auto& center = sys::NotificationCenter::defaultCenter();
    center.removeObserver(this, UserCenterLoginNotification);
    center.removeObserver(this, UserCenterLogoutNotification);
    center.addObserver(this, UserCenterLoginNotification,
                       [this](const sys::Notification&) { userLogin(); });
    center.addObserver(this, UserCenterLogoutNotification,
                       [this](const sys::Notification&) { userLogout(); });

    const sys::Value& payload = launchOptions[sys::kApplicationLaunchOptionsRemoteNotificationKey];
    if (payload.isDictionary() && !PushManager::isVexro(payload)) {
        didReceiveRemoteNotificationWithApplication(payload);
    }
}

void LianxuPushManger::registerTavimorNotification() {
    unRegisterTavimorNotification();
    sys::IMClient::shared().addDelegate(callbacks_);
}

void LianxuPushManger::unRegisterTavimorNotification() {
    sys::IMClient::shared().removeDelegate(callbacks_.get());
}

void LianxuPushManger::setupNotifiers() {
    auto& center = sys::NotificationCenter::defaultCenter();
    for (const Forwarded& forwarded : kForwarded) {
        center.removeObserver(this, forwarded.notification);
        center.addObserver(this, forwarded.notification,
                           [event = forwarded.event](const sys::Notification&) {
                               sys::IMClient::shared().applicationEvent(event);
                           });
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
    refreshMessageNumber();
    if (sys::Application::shared().applicationState() != sys::ApplicationState::Active) {
        pushToMessageController();
    }
}

void LianxuPushManger::didReceiveLocalNotificationWithApplication(
    const sys::LocalNotification& notification) {
    sys::IMClient::shared().receiveLocalNotification(notification);
    refreshMessageNumber();
    pushToMessageController();
}

void LianxuPushManger::refreshMessageNumber() {
    // Observers update views: they hear of it on the main run loop, whichever thread asked.
    postInSession([] {
        if (UserCenter::hasLogin()) {
            sys::NotificationCenter::defaultCenter().post(NOTI_UNREADMESSAGECHANGE);
        }
    });
}

void LianxuPushManger::pushToMessageController() {
    if (!UserCenter::hasLogin() || messagesAreOnScreen()) return;
    if (const auto bar = HomeManagerView::forCurrentRole()) {
        bar->pushControllerToIndex(HomeTabIndexMessage);
    }
}

// The counts follow the store through didUnreadMessagesCountChanged, which the client tells
// after every message it keeps, in whatever state the app is.
void LianxuPushManger::didReceiveMessage(const sys::IMMessage& message) {
    playSoundAndVibration();
    if (sys::Application::shared().applicationState() != sys::ApplicationState::Active) {
        showLocalNotificationWithMessage(message);
    }
}

void LianxuPushManger::playSoundAndVibration() {
    // The run loop's clock only moves forward: setting the calendar back cannot mute alerts.
    const double now = sys::RunLoop::main().now();
    if (lastAlertTime_ && now - *lastAlertTime_ < kAlertIntervalSeconds) return;
    lastAlertTime_ = now;
    const auto& defaults = sys::UserDefaults::standard();
    auto& audio = sys::AudioDeviceService::shared();
    if (defaults.boolForKey(kConfigVoiceKey)) audio.playNewMessageSound();
    if (defaults.boolForKey(kConfigShakeKey)) audio.playVibration();
}

void LianxuPushManger::showLocalNotificationWithMessage(const sys::IMMessage& message) {
    auto& app = sys::Application::shared();
    sys::LocalNotification note;
    note.fireDate = sys::RunLoop::main().date();
    note.alertBody = alertBodyFor(message, sys::IMClient::shared().pushOptions());
    note.alertAction = "打开";
    if (sys::UserDefaults::standard().boolForKey(kConfigVoiceKey)) {
        note.soundName = sys::LocalNotification::kDefaultSoundName;
    }
    note.timeZone = DeviceLocale::sharedInstance().timeZoneId();
    app.scheduleLocalNotification(std::move(note));
    // The message is stored already: the badge is the unread total, never a running tally.
    app.setApplicationIconBadgeNumber(std::max<std::int64_t>(1, loadAllUnreaderNumber()));
}

std::string LianxuPushManger::chatIDForUserID(std::string_view userID) {
    if (userID.empty()) return {};
    return middleOfMd5(userID);
}

const std::string& LianxuPushManger::systemChatID() {
    static const std::string chatID = chatIDForUserID(SystemChatUserID);
    return chatID;
}

std::string LianxuPushManger::passwordForChatID(std::string_view chatID) {
    return middleOfMd5(std::string(chatID) + sys::Config::shared().get(kPasswordSaltSetting));
}

void LianxuPushManger::loginTavimore(const UserInfo& user) {
    if (user.userID().empty()) return;
    std::string chatID = chatIDForUserID(user.userID());
    // The password the service issued; the derived one only for a service that issues none.
    std::string password = user.imPassword();
    if (password.empty()) {
        if (sys::Config::shared().get(kPasswordSaltSetting).empty()) {
            sys::Log::write("IM login not tried: the setting im_password_salt is empty");
            return;
        }
        password = passwordForChatID(chatID);
    }
    sys::IMClient::shared().asyncLogin(
        std::move(chatID), std::move(password),
        // A login answered after its user signed out belongs to nobody here now.
        Session::current().bind(
            [this](const sys::Value& loginInfo, std::optional<sys::Error> error) {
                loadDataFromDatabase();
                if (loginInfo.isDictionary() && !error) {
                    AwardSendReporter::sharedInstance().resendUnsent();
                    sys::NotificationCenter::defaultCenter().post(NOTI_LIANXU_LOGINSUCCESS);
                } else {
                    // The account's store is open all the same: the counts are what it holds
                    // (the tab bar lasts across sign-ins and still showed the last one's).
                    refreshMessageNumber();
                }
            }));
}

void LianxuPushManger::userLogin() {
    if (const auto user = UserCenter::sharedInstance().currentUserInfo()) loginTavimore(*user);
}

void LianxuPushManger::userLogout() {
    loginOff();
}

void LianxuPushManger::loginOff() {
    sys::IMClient::shared().logoff(false);
}

void LianxuPushManger::loadDataFromDatabase() {
    auto& client = sys::IMClient::shared();
    if (!client.migrateLocalData()) client.loadLocalData();
    client.loadAllConversationsFromDatabase(true);
}

std::int64_t LianxuPushManger::loadAllUnreaderNumber() {
    return sys::IMClient::shared().loadTotalUnreadMessagesCountFromDatabase();
}

std::int64_t LianxuPushManger::conversationUnreadNumberWithUid(
    const std::optional<std::string>& uid) {
    if (!uid) return 0;
    return sys::IMClient::shared().conversationForChatter(middleOfMd5(*uid))->unreadMessagesCount();
}

void LianxuPushManger::makeConversationAllMessageAsRead(const std::optional<std::string>& uid) {
    if (!uid) return;
    sys::IMClient::shared().conversationForChatter(middleOfMd5(*uid))->markAllMessagesAsRead(true);
}

bool LianxuPushManger::deleteConversationByUid(const std::optional<std::string>& uid,
                                               bool deleteMessages) {
    if (!uid) return false;
    return sys::IMClient::shared().removeConversation(middleOfMd5(*uid), deleteMessages, true);
}

bool LianxuPushManger::deleteConversationByUids(const std::vector<std::string>& uids,
                                                bool deleteMessages) {
    if (uids.empty()) return false;
    std::vector<std::string> chatters;
    for (const std::string& uid : uids) {
        if (!uid.empty()) chatters.push_back(chatIDForUserID(uid));
    }
    return sys::IMClient::shared().removeConversations(chatters, deleteMessages, true);
}

bool LianxuPushManger::isLoggedIn() {
    return sys::IMClient::shared().isLoggedIn();
}

bool LianxuPushManger::isConnected() {
    return sys::IMClient::shared().isConnected();
}

bool LianxuPushManger::isAutoLogin() {
    return sys::IMClient::shared().isAutoLoginEnabled();
}

void LianxuPushManger::setApnsNickName(const std::string& nickname) {
    if (nickname.empty()) return;
    sys::DispatchQueue::global().async(inSession([nickname] {
        auto& client = sys::IMClient::shared();
        client.setPushOptions(sys::IMPushOptions{1, nickname});
        client.asyncUpdatePushOptions(nullptr);
        client.setApnsNickname(nickname);
    }));
}

void LianxuPushManger::clickNewMessageView() {}

void LianxuPushManger::didFinishedReceiveOfflineMessages(
    const std::vector<sys::IMMessagePtr>& /*offlineMessages*/) {
    playSoundAndVibration();
    refreshMessageNumber();
}
