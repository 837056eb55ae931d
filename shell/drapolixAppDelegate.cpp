#include "shell/drapolixAppDelegate.h"

#include "account/LoginVC.h"
#include "account/UserCenter.h"
#include "homes/GoddessHomeVC.h"
#include "homes/GoddessManagerView.h"
#include "homes/HomeOfMensVC.h"
#include "homes/MensManagerView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/TextNumbers.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/Screen.h"
#include "platform/uikit/Window.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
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

void fillMissingSetting(const char* key) {
    if (sys::UserDefaults::standard().objectForKey(key).isNone()) {
        GlobalConfig::saveUserDefaultWithDictionary(sys::Dictionary{{key, true}});
    }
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
    fillMissingSetting(kConfigShakeKey);
    fillMissingSetting(kConfigVoiceKey);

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

    auto& imageCache = sys::ImageCache::shared();
    imageCache.setMaxMemoryCountLimit(kImageCacheMemoryLimit);
    imageCache.setMaxCacheSize(kImageCacheDiskLimit);
    sys::DispatchQueue::global().async([keep = self()] { keep->cleanExpireDataImage(); });
    UrlImageCache::installAsSharedCache();

    const std::weak_ptr<drapolixAppDelegate> weakSelf = self();
    sys::NotificationCenter::defaultCenter().addObserver(
        weakSelf, UserCenterLogoutNotification, [weakSelf](const sys::Notification&) {
            // The lists the user saw leave with the user.
            TNListReplyCache::sharedInstance().removeAll();
            if (const auto delegate = weakSelf.lock()) delegate->showUserGuide();
        });
    return true;
}

void drapolixAppDelegate::showUserGuide() {
    auto navigator = std::make_shared<BaseNavigationController>(std::make_shared<LoginVC>());
    setRootNavigatorController(navigator);
    window()->setRootViewController(std::move(navigator));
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
    window->setRootViewController(std::move(navigator));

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
    sys::RunLoop::main().postAfter(kPushInvitationDelay,
                                   [keep = self()] { keep->requestForPushPermisson(); });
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
    if (allowed != sys::UserNotificationTypeNone) return;

    const std::weak_ptr<drapolixAppDelegate> weakSelf = self();
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kPushMessagePath, HttpRequestEngine::kGet, 0, sys::Value(), shared_from_this(),
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            if (const auto delegate = weakSelf.lock()) delegate->showPushInvitation(reply);
        },
        [weakSelf](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            if (const auto delegate = weakSelf.lock()) delegate->registerRemoteNotification();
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
