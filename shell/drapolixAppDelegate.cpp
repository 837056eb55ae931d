#include "shell/drapolixAppDelegate.h"

#include "account/LoginVC.h"
#include "account/ReplyScope.h"
#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "chat/AwardSendReporter.h"
#include "chat/LianxuPushManger.h"
#include "goods/detail/GoodsShoppingCartOfChat.h"
#include "goods/detail/TaokeManager.h"
#include "homes/GoddessHomeVC.h"
#include "homes/GoddessManagerView.h"
#include "homes/HomeOfMensVC.h"
#include "homes/MensManagerView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/HotPatchService.h"
#include "platform/kits/TradeKit.h"
#include "platform/kits/im/IMClient.h"
#include "platform/media/SdlAudio.h"
#include "platform/net/HttpClient.h"
#include "platform/net/ImageCache.h"
#include "platform/net/Reachability.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "rewards/QYPayManager.h"
#include "rewards/SVShare.h"
#include "shell/AppKeys.h"
#include "shell/HttpRequestEngine.h"
#include "shell/PushManager.h"
#include "shell/QYLaunchController.h"
#include "shell/QYNetworkingReachabilityManager.h"
#include "shell/SystemManager.h"
#include "shell/TNDataWrapper.h"
#include "shell/TavikManager.h"
#include "ui/BaseNavigationController.h"
#include "ui/GlobalConfig.h"
#include "ui/QYAlertView.h"
#include "ui/TNListReplyCache.h"
#include "ui/UrlImageCache.h"

namespace {

constexpr unsigned kAllNotificationTypes = sys::UserNotificationTypeBadge |
                                           sys::UserNotificationTypeSound |
                                           sys::UserNotificationTypeAlert;

bool systemIsAtLeast8() {
    return sys::TextNumbers::doubleValue(GlobalConfig::systemVersion()) >= 8.0;
}

// The message sound and vibration are on until the person turns them off: written at a first
// launch, together (one write), before the first screen is chosen.
void fillMissingSettings() {
    sys::Dictionary missing;
    for (const char* key : {kConfigShakeKey, kConfigVoiceKey}) {
        if (sys::UserDefaults::standard().objectForKey(key).isNone()) missing.set(key, true);
    }
    if (!missing.empty()) GlobalConfig::saveUserDefaultWithDictionary(missing);
}

// The service's text when it is a non-empty text, else the role's default.
std::string pushMessage(const TNDataWrapper& data, const char* key, const char* fallback) {
    std::string text = GlobalConfig::convertToString(data.getObjectForKey(key));
    return text.empty() ? std::string(fallback) : text;
}

}  // namespace

std::shared_ptr<drapolixAppDelegate> drapolixAppDelegate::self() {
    return std::static_pointer_cast<drapolixAppDelegate>(shared_from_this());
}

bool drapolixAppDelegate::didFinishLaunching(sys::Application& app,
                                             const sys::Value& launchOptions) {
    app.setApplicationIconBadgeNumber(-1);
    AppDelegate::didFinishLaunching(app, launchOptions);
    app.setStatusBarHidden(false, false);
    app.setStatusBarStyle(sys::StatusBarStyle::Default);
    fillMissingSettings();

    if (UserCenter::hasLogin()) {
        const auto user = UserCenter::sharedInstance().currentUserInfo();
        if (user && user->gender() == 1) {
            onUserGuideFinishedIsFirstStart(true);
        } else {
            onGoddessGuideFinishedIsFirstStart(true);
        }
    } else {
        showUserGuide();
    }
    startServices(launchOptions);
    UrlImageCache::installAsSharedCache();

    const std::weak_ptr<drapolixAppDelegate> weakSelf = self();
    sys::NotificationCenter::defaultCenter().addObserver(
        weakSelf, UserCenterLogoutNotification, [weakSelf](const sys::Notification&) {
            // The lists the user saw and the picks she left unsent leave with the user.
            TNListReplyCache::sharedInstance().removeAll();
            GoodsShoppingCartOfChat::sharedInstance().clear();
            if (const auto delegate = weakSelf.lock()) delegate->showUserGuide();
        });
    return true;
}

void drapolixAppDelegate::startServices(const sys::Value& launchOptions) {
    QYLaunchController::sharedInstance()->launch();
    PushManager::sharePushManager()->setupPushWithOptions(launchOptions);
    LianxuPushManger::sharedInstance().setupPushApplication(launchOptions);
    sys::TradeKit::shared().setCrashHandlerEnabled(false);
    TavikManager::tavikTrack();
    TaokeManager::asyncTaokeLogin();
    TaokeManager::startReportingKeptTrades();
    SVShare::sharedInstance().initialize();
    sys::HotPatchService::shared().startWithAppKey(AppKeys::hotPatchAppKey());
    SystemManager::sharedInstance()->startObserveSystemNotification();
    QYNetworkingReachabilityManager::startObserveNetworking();
    auto& imageCache = sys::ImageCache::shared();
    imageCache.setMaxMemoryCountLimit(kImageCacheMemoryLimit);
    imageCache.setMaxCacheSize(kImageCacheDiskLimit);
    sys::DispatchQueue::global().async(lastingAnswer(
        LastingStep::CacheCleared, [keep = self()] { keep->cleanExpireDataImage(); }));
    // Red packets paid and sent in an earlier run whose report the service never took.
    AwardSendReporter::sharedInstance().startObserving();
    AwardSendReporter::sharedInstance().retryPending();
}

void drapolixAppDelegate::stopServices() {
    // The IM client: its stream's thread is joined, also while it is still opening libstrophe
    // and OpenSSL; the account's store is closed. Messages on their way wait for the next run.
    sys::IMClient::shared().shutdown();
    // The link watcher's thread.
    sys::Reachability::sharedManager().shutdown();
    // The trade kit's demo purchase, if one is being reported.
    sys::TradeKit::shared().shutdown();
    // Every HTTP client's worker (the API's, the pictures', the IM file host's, each clip
    // download's), also one still opening libcurl. What they had not finished ends through
    // its failure callback on the main loop, which no longer runs.
    sys::HttpClient::shutdownAll();
    // Every queue, after it has finished what is queued: the caches' file writes, the picture
    // sweep, the clip conversions, the store's salvage. They may still ask the services above,
    // which answer with failures now.
    sys::DispatchQueue::shutdownAll();
    // The sound system's threads, with any clip still playing or recording.
    sys::SdlAudio::shutdown();
}

void drapolixAppDelegate::applicationWillTerminate(sys::Application& app) {
    (void)app;
    stopServices();
}

bool drapolixAppDelegate::openURL(sys::Application& app, const std::string& url,
                                  const std::string& sourceApplication,
                                  const sys::Value& annotation) {
    (void)app;
    SVShare::sharedInstance().handleOpenURL(url, sourceApplication, annotation, {});
    sys::TradeKit::shared().handleOpenURL(url);
    QYLaunchController::sharedInstance()->handleOpenURL(url);
    QYPayManager::sharedInstance()->handleOpenURL(url);
    return true;
}

void drapolixAppDelegate::didRegisterForRemoteNotifications(sys::Application& app,
                                                            const sys::Data& deviceToken) {
    (void)app;
    LianxuPushManger::registerDeviceTokenWithApplication(deviceToken);
    PushManager::sharePushManager()->registerDeviceToken(deviceToken);
}

void drapolixAppDelegate::didFailToRegisterForRemoteNotifications(sys::Application& app,
                                                                  const sys::Error& error) {
    (void)app;
    LianxuPushManger::registerDeviceTokenFailWithApplication(error);
}

void drapolixAppDelegate::didReceiveRemoteNotification(sys::Application& app,
                                                       const sys::Value& payload) {
    app.setApplicationIconBadgeNumber(-1);
    if (PushManager::isVexro(payload)) {
        PushManager::didReceiveRemoteNotification(payload);
    } else {
        LianxuPushManger::sharedInstance().didReceiveRemoteNotificationWithApplication(payload);
    }
}

void drapolixAppDelegate::didReceiveLocalNotification(sys::Application& app,
                                                      const sys::LocalNotification& note) {
    app.setApplicationIconBadgeNumber(-1);
    LianxuPushManger::sharedInstance().didReceiveLocalNotificationWithApplication(note);
}

void drapolixAppDelegate::applicationDidReceiveMemoryWarning(sys::Application& app) {
    (void)app;
    sys::ImageCache::shared().clearMemory();
}

void drapolixAppDelegate::showUserGuide() {
    // Nothing of the session before may stay over the login screen or act for it: presented
    // screens, the tab bar, alerts, sheets, panels, pop-ups (also the queued ones) and
    // spinners all leave, or they would take the login screen's taps.
    auto navigator = std::make_shared<BaseNavigationController>(std::make_shared<LoginVC>());
    setRootNavigatorController(navigator);
    window()->startOverWithRootViewController(std::move(navigator));
    windowSession_ = Session::current();
    window()->makeKeyAndVisible();
}

void drapolixAppDelegate::onUserGuideFinishedIsFirstStart(bool isFirstStart) {
    installRoleHome(
        std::make_shared<HomeOfMensVC>(),
        std::dynamic_pointer_cast<MensManagerView>(managerView_) != nullptr,
        [] { return MensManagerView::sharedInstance(); }, isFirstStart);
}

void drapolixAppDelegate::onGoddessGuideFinishedIsFirstStart(bool isFirstStart) {
    installRoleHome(
        std::make_shared<GoddessHomeVC>(),
        std::dynamic_pointer_cast<GoddessManagerView>(managerView_) != nullptr,
        [] { return GoddessManagerView::sharedInstance(); }, isFirstStart);
}

void drapolixAppDelegate::installRoleHome(
    std::shared_ptr<HomeVC> home, bool barIsOfRole,
    const std::function<std::shared_ptr<HomeManagerView>()>& roleBar, bool isFirstStart) {
    auto navigator = std::make_shared<BaseNavigationController>(std::move(home));
    setRootNavigatorController(navigator);
    const auto window = this->window();
    // A home that comes in under another session than the window's screens (a sign-in) starts
    // the window over, as a logout does: nothing the session before left there (a panel, a
    // sheet, an alert, a screen it presented) stays over the new home or acts for its person.
    const Session session = Session::current();
    if (windowSession_ == session) {
        window->setRootViewController(std::move(navigator));
    } else {
        window->startOverWithRootViewController(std::move(navigator));
        windowSession_ = session;
    }

    if (barIsOfRole) {
        // The same role keeps its bar where it is, in front of the new root.
        window->addSubview(managerView_);
    } else {
        if (managerView_) managerView_->removeFromSuperview();
        auto bar = roleBar();
        const sys::Rect screen = sys::Screen::main().bounds();
        const double height = bar->managerViewHeight();
        bar->setFrame({0, screen.height() - height, screen.width(), height});
        bar->setAutoresizingMask(sys::AutoresizingFlexibleWidth |
                                 sys::AutoresizingFlexibleTopMargin);
        window->addSubview(bar);
        managerView_ = std::move(bar);
    }
    managerView_->refreshIconAtIndex(HomeTabIndexHome);

    // At launch the base posts it when the app becomes active; after a login the observers
    // start at once for the new user.
    if (!isFirstStart) {
        sys::NotificationCenter::defaultCenter().post(kAppDidBecomeActiveNotification);
    }
    // The invitation is for the person who signed in: after a logout it asks nobody.
    postAfterInSession(kPushInvitationDelay, [keep = self()] { keep->requestForPushPermisson(); });
}

void drapolixAppDelegate::requestForPushPermisson() {
    if (!sys::UserDefaults::standard().objectForKey(kFirstPushKey).isNone()) {
        registerRemoteNotification();
        return;
    }
    GlobalConfig::saveUserDefaultWithDictionary(sys::Dictionary{{kFirstPushKey, true}});

    const auto& app = sys::Application::shared();
    const unsigned allowed = systemIsAtLeast8() ? app.currentUserNotificationSettings().types
                                                : app.enabledRemoteNotificationTypes();
    // Already allowed: nothing to ask; the next role home registers directly.
    if (allowed != sys::UserNotificationTypeNone) return;

    // The invitation speaks to the role of the session that asked: after a logout or another
    // sign-in its answer shows nothing (the next role home registers directly).
    const ReplyScope scope(self());
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPushMessagePath, HttpRequestEngine::kGet, 0, sys::Value(), shared_from_this(),
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (const auto delegate = scope.owner()) delegate->showPushInvitation(reply);
        },
        [scope](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            if (const auto delegate = scope.owner()) delegate->registerRemoteNotification();
        });
}

void drapolixAppDelegate::showPushInvitation(const sys::Value& reply) {
    const TNDataWrapper data =
        TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
    std::string content;
    switch (UserCenter::currentUserGender()) {
        case 1:
            content = pushMessage(data, "mem_push_msg", kDefaultMensPushMessage);
            break;
        case 0:
            content = pushMessage(data, "goddess_push_msg", kDefaultGoddessPushMessage);
            break;
        default:
            return;
    }
    const std::weak_ptr<drapolixAppDelegate> weakSelf = self();
    const auto alert = QYAlertView::createWithContent(std::move(content), [weakSelf](bool agreed) {
        const auto delegate = weakSelf.lock();
        if (agreed && delegate) delegate->registerRemoteNotification();
    });
    alert->viewShow(true);
}

void drapolixAppDelegate::registerRemoteNotification() {
    auto& app = sys::Application::shared();
    if (systemIsAtLeast8()) {
        app.registerUserNotificationSettings({kAllNotificationTypes, {}});
        app.registerForRemoteNotifications();
    } else {
        app.registerForRemoteNotificationTypes(kAllNotificationTypes);
    }
}
