/*
 * Opens the screen that a push payload or an app link names. Both sources are brought into one
 * form, a dictionary with a string "type", and meet in pushControllerWithParameterDictionary,
 * which switches a tab, posts a notification or builds a screen for showScreen. Push payloads
 * arrive through the observer added by launch(), which has to run before
 * PushManager::setupPushWithOptions, because the payload that started the app is posted during
 * that call. In an active app a push asks the user first; links go straight through.
 */
#include "shell/QYLaunchController.h"

#include "account/SessionSteps.h"
#include "account/UserCenter.h"
#include "feeds/OmnibusModel.h"
#include "feeds/SceneModelItem.h"
#include "homes/HomeManagerView.h"
#include "platform/foundation/ResettableInstance.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "platform/uikit/ClassRegistry.h"
#include "platform/uikit/NavigationController.h"
#include "shell/AppDelegate.h"
#include "shell/AppKeys.h"
#include "shell/GoodsDetailControllerFactory.h"
#include "shell/OmnibusControllerFactory.h"
#include "shell/PushManager.h"
#include "shell/QYWebVC.h"
#include "ui/GlobalConfig.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

namespace {

bool topIsKindOf(std::initializer_list<const char*> classNames) {
    const auto navigator = AppDelegate::currentRootNavigator();
    const auto top = navigator ? navigator->topViewController() : nullptr;
    // With no stack or no screen on it the target counts as not visible, so the user is asked.
    if (!top) return false;
    for (const char* name : classNames) {
        if (sys::ClassRegistry::isKindOf(*top, name)) return true;
    }
    return false;
}

// True when the payload's target is already on screen, or it names nothing to show.
bool nothingToShowWhileActive(const std::string& type) {
    // A type listed with screens is skipped while one of them is on top; being deeper in the stack
    // does not count. Types 4, 8, 9 and 10 open a new screen and so lead to the question.
    if (type == "5") return topIsKindOf({"RankListVC"});
    if (type == "6") return topIsKindOf({"GoddessDressRoomListVC", "MensCollectionListVC"});
    if (type == "7") return topIsKindOf({"HomeVC"});
    if (type == "11") return topIsKindOf({"MessageManagerVC", "MsgListVC"});
    return type == "1" || type == "2" || type == "3";
}

// A role home's stack, not the login screen's.
bool isRoleHomeStack(const sys::NavigationController& navigator) {
    const auto& screens = navigator.viewControllers();
    // Looks at the bottom screen, which tells the stacks apart however many screens lie above it.
    return !screens.empty() && sys::ClassRegistry::isKindOf(*screens.front(), "HomeVC");
}

}  // namespace

std::shared_ptr<QYLaunchController> QYLaunchController::sharedInstance() {
    static sys::ResettableInstance<QYLaunchController> instance;
    return instance.get([] { return std::make_shared<QYLaunchController>(); });
}

QYLaunchController::~QYLaunchController() {
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void QYLaunchController::launch() {
    // The observer must not own the controller; after its end the lock fails and the notification
    // is ignored.
    const std::weak_ptr<QYLaunchController> weak = weak_from_this();
    sys::NotificationCenter::defaultCenter().addObserver(
        weak, NOTI_PUSH_RECEIVEREMOTENOTI, [weak](const sys::Notification& notification) {
            if (const auto self = weak.lock()) self->pushManager(notification);
        });
}

void QYLaunchController::pushManager(const sys::Notification& notification) {
    const sys::Value payload(GlobalConfig::convertToDictionary(notification.userInfo["userinfo"]));
    // Outside the active state the payload is followed without a question and needs no alert text.
    if (sys::Application::shared().applicationState() != sys::ApplicationState::Active) {
        pushControllerWithParameterDictionary(payload);
        return;
    }
    // A reference into payload, which lives to the end of this method; the button below takes its
    // own copy.
    const sys::Value& alert = payload["aps"]["alert"];
    // Without a text there is nothing to ask, so the payload is dropped.
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(alert)) return;
    if (nothingToShowWhileActive(GlobalConfig::convertToString(payload["type"]))) return;

    // The button may be pressed long after this method returns, so its closure holds the
    // controller strongly.
    auto keep = shared_from_this();
    auto question = std::make_shared<sys::AlertView>(
        "", alert.asString(), sys::AlertButton{"取消", nullptr},
        std::vector<sys::AlertButton>{
            {"前往", [keep, payload] { keep->pushControllerWithParameterDictionary(payload); }}});
    question->show();
}

void QYLaunchController::handleOpenURL(const std::string& url) {
    // The prefix test is exact, including case and the "://".
    if (!url.starts_with(std::string(AppKeys::kURLScheme) + "://")) return;
    if (const auto parsed = sys::URL::parse(url); parsed && parsed->query) {
        transitionControl(*parsed->query);
    }
}

std::optional<sys::Dictionary> QYLaunchController::parameterAnalysis(const sys::Value& query) {
    if (!GlobalConfig::isKindOfNSStringClassAndLenthGreaterThanZero(query)) return std::nullopt;
    sys::Dictionary parameters;
    // A view into the query's own string, so cutting it up copies nothing until a value is stored.
    std::string_view rest = query.asString();
    while (true) {
        const auto amp = rest.find('&');
        const std::string_view part = rest.substr(0, amp);
        const auto eq = part.find('=');
        // A part counts when it has exactly one '='. "type=10&sid=7&x&a=b=c" gives type 10 and sid
        // 7: x has none, a=b=c has two. "type=" is kept with an empty value, and nothing is
        // percent-decoded here.
        if (eq != std::string_view::npos && part.find('=', eq + 1) == std::string_view::npos) {
            setObjectOrNil(parameters, part.substr(0, eq), std::string(part.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        // A trailing '&' leaves an empty rest, which the next turn skips before the loop ends.
        rest.remove_prefix(amp + 1);
    }
    return parameters;
}

void QYLaunchController::transitionControl(const std::string& query) {
    if (query.empty()) return;
    const auto parameters = parameterAnalysis(query);
    pushControllerWithParameterDictionary(parameters ? sys::Value(*parameters) : sys::Value());
}

void QYLaunchController::pushControllerWithParameterDictionary(const sys::Value& parameters) {
    const sys::Value& type = parameters["type"];
    // Holds for pushes and links alike: while signed out they are dropped, not kept for a later
    // login.
    if (!UserCenter::hasLogin() || !type.isString()) return;
    const auto bar = HomeManagerView::forCurrentRole();
    const std::string& route = type.asString();

    std::shared_ptr<sys::ViewController> screen;
    if (route == "2") {
        // This route and the tab routes act at once and leave screen null, so nothing is pushed at
        // the end.
        sys::NotificationCenter::defaultCenter().post(NOTI_DRESSROOM_NEW);
    } else if (route == "4" || route == "8") {
        const std::string url = GlobalConfig::convertToString(parameters["url"]);
        if (QYWebVC::isWebPage(url)) screen = sys::ViewController::make<QYWebVC>(url);
    } else if (route == "5" || route == "6" || route == "7" || route == "11") {
        // The last branch stands for 11. A route added to the condition above also needs its own
        // case here, or it would open the message tab.
        const std::int64_t tab = route == "5"   ? HomeTabIndexRankList
                                 : route == "6" ? HomeTabIndexDressRoom
                                 : route == "7" ? HomeTabIndexHome
                                                : HomeTabIndexMessage;
        if (bar) bar->pushControllerToIndex(tab);
    } else if (route == "9") {
        auto omnibus = std::make_shared<OmnibusModel>();
        // The model carries just the id. An empty one makes the factory return nullptr, and
        // nothing is shown.
        omnibus->setJid(GlobalConfig::convertToString(parameters["jid"]));
        screen = OmnibusControllerFactory::viewControllerWithModel(omnibus);
    } else if (route == "10") {
        auto scene = std::make_shared<SceneModelItem>();
        scene->setSid(GlobalConfig::convertToString(parameters["sid"]));
        screen = GoodsDetailControllerFactory::viewControllerWithModel(scene);
    }
    if (screen) showScreen(std::move(screen));
}

void QYLaunchController::showScreen(std::shared_ptr<sys::ViewController> screen) {
    if (const auto navigator = AppDelegate::currentRootNavigator()) {
        navigator->pushViewController(std::move(screen), true);
        return;
    }
    // No stack yet: one more try shortly, onto the role home of the session the link came
    // under. The screen was built for that person: after a logout or another sign-in it is
    // dropped, and it never lands on the login screen's stack.
    postAfterInSession(kRetryDelay, [screen = std::move(screen)] {
        // The navigator is looked up afresh, since the first lookup found none. If it is still
        // missing the screen is released with this task; no further try is scheduled.
        const auto navigator = AppDelegate::currentRootNavigator();
        if (navigator && isRoleHomeStack(*navigator)) navigator->pushViewController(screen, true);
    });
}
