/*
 * Turns notifications about the app's state and about logins into requests to the service.
 * Activation and background go through reportAppState; a login uploads the device and asks for a
 * position again. The position comes back asynchronously to uploadLocation, which filters it,
 * posts the place and merges the reply's province and city into the stored user. Observers and the
 * location callback hold the manager weakly, so they do nothing once it is gone. Until
 * startObserveSystemNotification has run, no notification reaches the manager.
 */
#include "shell/SystemManager.h"

#include "account/Session.h"
#include "account/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/ResettableInstance.h"
#include "shell/AppDelegate.h"
#include "shell/HttpRequestEngine.h"
#include "shell/QYAPPConfig.h"
#include "shell/TNDataWrapper.h"
#include "shell/WSLocation.h"
#include "ui/GlobalConfig.h"

namespace {

// A coordinate as a number's plain text: "121.5", "31.2", "120".
std::string coordinateText(double degrees) {
    std::string text = sys::shortestDoubleText(degrees);
    // A whole number of degrees loses its ending: "120.0" becomes "120", while "121.5" stays as it
    // is.
    if (text.ends_with(".0")) text.resize(text.size() - 2);
    return text;
}

}  // namespace

std::shared_ptr<SystemManager> SystemManager::sharedInstance() {
    static sys::ResettableInstance<SystemManager> instance;
    // A shared_ptr has to own the manager: weak_from_this would otherwise give an empty pointer,
    // and shared_from_this would throw.
    return instance.get([] { return std::make_shared<SystemManager>(); });
}

SystemManager::~SystemManager() {
    // Removal goes by address, because a weak_ptr to this object can no longer be locked once its
    // destructor runs.
    sys::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

void SystemManager::startObserveSystemNotification() {
    auto& center = sys::NotificationCenter::defaultCenter();
    const std::weak_ptr<SystemManager> weak = weak_from_this();
    // Wraps a method without arguments as an observer. The method pointer and the weak pointer are
    // captured by value, so the observer stays usable after this function has returned.
    const auto call = [weak](void (SystemManager::*method)()) {
        return [weak, method](const sys::Notification&) {
            if (const auto self = weak.lock()) ((*self).*method)();
        };
    };
    center.addObserver(weak, kAppEnterBackgroundNotification,
                       call(&SystemManager::appEnterBackground));
    center.addObserver(weak, kAppDidBecomeActiveNotification,
                       call(&SystemManager::appDidBecomeActive));
    center.addObserver(weak, UserCenterLoginNotification, call(&SystemManager::userLogin));
    // A position that arrives before anyone has signed in is dropped by uploadLocation, which is
    // why userLogin asks for one again.
    appStartRunning();
}

void SystemManager::appStartRunning() {
    updateUserLocation();
}

void SystemManager::appDidBecomeActive() {
    if (UserCenter::hasLogin()) reportAppState("online");
    // Stands outside the login condition, so the check also runs while nobody is signed in.
    QYAPPConfig::checkNewVersion();
}

void SystemManager::appEnterBackground() {
    if (UserCenter::hasLogin()) reportAppState("offline");
}

void SystemManager::userLogin() {
    QYAPPConfig::requestUpdateDeviceInfo();
    updateUserLocation();
}

void SystemManager::reportAppState(const char* state) {
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kAppStatePath, HttpRequestEngine::kGet, 0,
        sys::Dictionary{
            {"token", GlobalConfig::convertToString(UserCenter::currentUserAccessToken())},
            {"type", state}},
        shared_from_this(), nullptr, nullptr);
}

void SystemManager::updateUserLocation() {
    const std::weak_ptr<SystemManager> weak = weak_from_this();
    WSLocation::shareInstance()->getLocationInfo(
        [weak](bool success, const std::optional<sys::Location>& location,
               const std::optional<sys::Placemark>& placemark) {
            if (const auto self = weak.lock()) self->uploadLocation(success, location, placemark);
        });
}

void SystemManager::uploadLocation(bool success, const std::optional<sys::Location>& location,
                                   const std::optional<sys::Placemark>& placemark) {
    // The login is checked when the position arrives, not when it was asked for, so a request made
    // at startup still counts if someone has signed in meanwhile.
    if (!UserCenter::hasLogin() || !success || !location) return;
    // A position nobody could place would blank the person's stored province and city; it is
    // left for a later fix rather than spending the run's one upload.
    if (!placemark) return;
    if (locationUploads_ > 0) return;
    // Set before the request goes out, so a second position arriving while the first upload is
    // still under way is refused too. The early returns above leave the counter at 0, and a later
    // usable position can still be sent.
    locationUploads_ = 1;

    const sys::Placemark place = placemark.value_or(sys::Placemark{});
    const std::string province = place.administrativeArea.value_or("");
    // Without a locality the province stands in for the city: "浙江省" alone is sent as both.
    const std::string city = place.locality.value_or(province);
    // Longitude goes first: latitude 31.2 and longitude 121.5 give "121.5,31.2".
    const std::string position = coordinateText(location->coordinate.longitude) + "," +
                                 coordinateText(location->coordinate.latitude);
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kEditPath, HttpRequestEngine::kPost, 0,
        sys::Dictionary{{"province", province}, {"city", city}, {"location", position}}, nullptr,
        [](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            // The reply's place goes into the signed-in user (the engine hands it only to the
            // session that sent it); the session itself (its id and token) is never replaced
            // by what the reply says.
            auto& center = UserCenter::sharedInstance();
            // Fetched anew when the reply arrives, since the user may have signed out after the
            // request was sent.
            const auto user = center.currentUserInfo();
            if (!user) return;
            const TNDataWrapper data =
                TNDataWrapper::dataWrapperWithObject(reply).getDataWrapperForKey("data");
            // The kind is checked first because getStringForKey answers "" for a missing or null
            // entry, which would erase the stored province. The city below is guarded the same
            // way.
            if (data.getObjectForKey("province").isString())
                user->setProvince(data.getStringForKey("province"));
            if (data.getObjectForKey("city").isString())
                user->setCity(data.getStringForKey("city"));
            center.saveCurrentUser(user);
        },
        nullptr);
}
