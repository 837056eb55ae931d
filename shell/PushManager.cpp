/*
 * Feeds push payloads to the app's router and uploads the device registration, driven by three
 * observers that setupPushWithOptions installs. Client setup and login lead to the same upload,
 * which goes out once a registration id and an access token both exist. Custom messages and remote
 * notifications pass the same source test and end in one notification that carries the payload.
 * The token text kept in deviceToken_ is the state shared between calls, so a token registered
 * after an upload is not part of it.
 */
#include "shell/PushManager.h"

#include <cstdio>

#include "account/Session.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "platform/foundation/ResettableInstance.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/PushService.h"
#include "platform/media/AudioDeviceService.h"
#include "platform/uikit/Application.h"
#include "shell/AppKeys.h"
#include "shell/HttpRequestEngine.h"
#include "shell/drapolixAppDelegate.h"
#include "ui/GlobalConfig.h"

namespace {

// The token bytes as lower-case hex digits, without separators.
std::string tokenText(const sys::Data& token) {
    std::string text;
    text.reserve(token.size() * 2);
    for (const auto byte : token) {
        // Two digits and the terminating zero. The padding keeps two digits per byte: 0x0a becomes
        // "0a", so {0x0a, 0x1b} gives "0a1b".
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text;
}

void postToRouter(const sys::Value& payload) {
    sys::NotificationCenter::defaultCenter().post(NOTI_PUSH_RECEIVEREMOTENOTI, nullptr,
                                                  sys::Dictionary{{"userinfo", payload}});
}

}  // namespace

std::shared_ptr<PushManager> PushManager::sharePushManager() {
    static sys::ResettableInstance<PushManager> instance;
    // Has to be owned by a shared_ptr, since setupPushWithOptions and the upload call
    // weak_from_this and shared_from_this.
    return instance.get([] { return std::make_shared<PushManager>(); });
}

PushManager::~PushManager() {
    // The weak pointer used for registering has already expired here, so the observer is
    // identified by its address.
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void PushManager::setupPushWithOptions(const sys::Value& launchOptions) {
    auto& center = sys::NotificationCenter::defaultCenter();
    // Neither the stored observers nor the queued tasks own the manager; each locks the pointer
    // first and does nothing once the manager is gone.
    const std::weak_ptr<PushManager> weak = weak_from_this();
    // Each is handled on the main run loop's next turn, once whatever posted it has finished
    // (a sign-in, for the login), and only while the session it came under stands.
    const auto nextTurn = [weak](void (*handle)(PushManager&, const sys::Notification&)) {
        return [weak, handle](const sys::Notification& notification) {
            // The notification is captured by value because the task runs after the post has
            // returned.
            postInSession([weak, handle, notification] {
                if (const auto self = weak.lock()) handle(*self, notification);
            });
        };
    };
    center.addObserver(weak, sys::kPushServiceDidReceiveMessageNotification,
                       nextTurn([](PushManager& self, const sys::Notification& notification) {
                           self.networkDidReceiveMessage(notification);
                       }));
    center.addObserver(weak, sys::kPushServiceDidSetupNotification,
                       nextTurn([](PushManager& self, const sys::Notification&) {
                           self.networkDidRegidterNotification();
                       }));
    center.addObserver(weak, UserCenterLoginNotification,
                       nextTurn([](PushManager& self, const sys::Notification&) {
                           self.networkDidRegidterNotification();
                       }));

    sys::PushService::shared().setup(launchOptions, AppKeys::pushAppKey());
    const sys::Value& payload = launchOptions[sys::kApplicationLaunchOptionsRemoteNotificationKey];
    // Routed inside this call rather than on the next turn, so whoever routes payloads must be
    // observing before setupPushWithOptions is called.
    if (isVexro(payload)) didReceiveRemoteNotification(payload);
}

void PushManager::registerDeviceToken(const sys::Data& token) {
    sys::PushService::shared().registerDeviceToken(token);
    deviceToken_ = tokenText(token);
}

bool PushManager::isVexro(const sys::Value& payload) {
    const sys::Value& source = payload["source"];
    return source.isString() && source.asString() == kSource;
}

std::string PushManager::registrationID() {
    return sys::PushService::shared().registrationID();
}

void PushManager::networkDidRegidterNotification() {
    const std::string rid = registrationID();
    // Setup and login may come in either order. The first one finds its counterpart missing and
    // stops here; the second one sends.
    if (rid.empty() || !UserCenter::hasLogin()) return;
    const auto user = UserCenter::sharedInstance().currentUserInfo();
    const std::string token = user ? user->accessToken() : std::string();
    if (token.empty()) return;
    // The manager is passed as the request's observer. Before a token is registered, device_token
    // goes up as an empty string.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPushReadyPath, HttpRequestEngine::kGet, 0,
        sys::Dictionary{{"client_id", rid},
                        {"device_token", GlobalConfig::convertToString(deviceToken_)},
                        {"token", token}},
        shared_from_this(),
        [](const std::shared_ptr<RequestOperation>&, const sys::Value&) {
            GlobalConfig::saveUserDefaultWithDictionary(
                sys::Dictionary{{kPushRegisterSuccessKey, true}});
        },
        nullptr);
}

void PushManager::networkDidReceiveMessage(const sys::Notification& notification) {
    const sys::Value& extras = notification.userInfo["extras"];
    if (!isVexro(extras)) return;
    // Custom messages sound an alert here; didReceiveRemoteNotification routes its payload without
    // one.
    playSoundAndVibration();
    postToRouter(extras);
}

void PushManager::didReceiveRemoteNotification(const sys::Value& payload) {
    if (!isVexro(payload)) return;
    // Comes after the source test, so payloads of other senders are not handed to the client.
    sys::PushService::shared().handleRemoteNotification(payload);
    postToRouter(payload);
}

void PushManager::playSoundAndVibration() {
    const auto& defaults = sys::UserDefaults::standard();
    auto& audio = sys::AudioDeviceService::shared();
    if (defaults.boolForKey(kConfigVoiceKey)) audio.playNewMessageSound();
    if (defaults.boolForKey(kConfigShakeKey)) audio.playVibration();
}
