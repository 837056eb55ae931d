/*
 * Asks the server about a newer version and turns its answer into one alert at most, and
 * separately uploads a description of the device. checkNewVersionShowAlert sends the request;
 * showVersionReply picks the alert by the status in the reply. The one state kept between checks
 * is the date under kAlertDateKey: the optional alert's cancel button writes it and
 * optionalAlertIsDue reads it before the next such alert.
 */
#include "shell/QYAPPConfig.h"

#include <cmath>
#include <memory>

#include "account/UserCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/AlertView.h"
#include "platform/uikit/Application.h"
#include "shell/AppKeys.h"
#include "shell/HttpRequestEngine.h"
#include "shell/TNDataWrapper.h"
#include "ui/GlobalConfig.h"
#include "ui/NSMutableDictionary_Shortcuts.h"

namespace {

constexpr std::int64_t kSuccessCode = 200;

// The observer tag of the checks (the class itself, not an instance).
const std::shared_ptr<const void>& classObserver() {
    // The checks are static and have no instance to name as observer, so this tag stands in. Its
    // identity matters, not its value, and being static it stays alive between requests.
    static const std::shared_ptr<const void> tag = std::make_shared<const int>(0);
    return tag;
}

sys::AlertButton upgradeButton(const std::string& url) {
    return {"升级", [url] { sys::Application::shared().openURL(url); }};
}

bool optionalAlertIsDue() {
    const auto declined = sys::UserDefaults::standard().dateForKey(QYAPPConfig::kAlertDateKey);
    // No stored date means that the optional alert was not declined yet.
    if (!declined) return true;
    const double age = sys::RunLoop::main().date().secondsSince1970 - declined->secondsSince1970;
    // The distance counts in both directions, so a stored date in the future, as after the clock
    // was set back, cannot silence the alert for longer than the period. 4.99 days are 431136 s
    // and stay quiet, exactly 432000 s stay quiet too, 432001 s are due, and so is a date 6 days
    // ahead.
    return std::fabs(age) > QYAPPConfig::kQuietPeriod;
}

void showVersionReply(const sys::Value& reply, bool showAlert) {
    const TNDataWrapper envelope = TNDataWrapper::dataWrapperWithObject(reply);
    // A reply with another errCode shows no alert, whatever showAlert says.
    if (envelope.getIntegerForKey("errCode") != kSuccessCode) return;
    const TNDataWrapper data = envelope.getDataWrapperForKey("data");
    const std::string title = data.getStringForKey("title");
    const std::string message = data.getStringForKey("msg");
    const std::string status = data.getStringForKey("status");
    const std::string url = data.getStringForKey("url");

    std::shared_ptr<sys::AlertView> alert;
    if (status == "1") {
        // No cancel button, and the stored date is not consulted, so this alert returns with each
        // check that gets status 1.
        alert = std::make_shared<sys::AlertView>(title, message, std::nullopt,
                                                 std::vector{upgradeButton(url)});
    } else if (status == "2") {
        // Applies to checks made with showAlert as well.
        if (!optionalAlertIsDue()) return;
        const sys::AlertButton cancel{
            "取消", [] {
                // The date is read when the button is pressed, so the quiet period starts then and
                // not when the reply came. Upgrading stores nothing.
                GlobalConfig::saveUserDefaultWithDictionary(
                    sys::Dictionary{{QYAPPConfig::kAlertDateKey, sys::RunLoop::main().date()}});
            }};
        alert = std::make_shared<sys::AlertView>(title, message, cancel,
                                                 std::vector{upgradeButton(url)});
    } else if (showAlert) {
        alert = std::make_shared<sys::AlertView>("", QYAPPConfig::kUpToDateText,
                                                 sys::AlertButton{"确定", nullptr});
    }
    // Still null for any other status when the check was silent.
    if (alert) alert->show();
}

}  // namespace

void QYAPPConfig::checkNewVersionShowAlert(bool showAlert) {
    const bool inHouse = GlobalConfig::bundleIdentifier() == AppKeys::kInHouseBundleIdentifier;
    // The callbacks copy showAlert because they run after this method has returned.
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(
        kVersionPath, HttpRequestEngine::kGet, 0,
        sys::Dictionary{{"type", inHouse ? "2" : "1"}, {"version", GlobalConfig::appVersion()}},
        classObserver(),
        [showAlert](const std::shared_ptr<RequestOperation>&, const sys::Value& reply) {
            showVersionReply(reply, showAlert);
        },
        [showAlert](const std::shared_ptr<RequestOperation>&, const sys::Error&) {
            if (showAlert) GlobalConfig::showAlertViewWithMessage(kCheckFailedText, 0);
        });
}

void QYAPPConfig::checkNewVersion() {
    checkNewVersionShowAlert(false);
}

void QYAPPConfig::requestUpdateDeviceInfo() {
    if (!UserCenter::hasLogin()) return;
    sys::Dictionary parameters;
    setObjectOrNil(parameters, "token", UserCenter::currentUserAccessToken());
    setObjectOrNil(parameters, "version", GlobalConfig::appVersion());
    setObjectOrNil(parameters, "mtype", "1");
    // One readable line, for example "设备类型：iPhone8,1 系统版本：9.3 app版本：1.0.0".
    setObjectOrNil(parameters, "minfo",
                   "设备类型：" + GlobalConfig::currentDeviceModel() + " 系统版本：" +
                       GlobalConfig::systemVersion() + " app版本：" + GlobalConfig::appVersion());
    HttpRequestEngine::sharedInstance().makeRequestFromUrl(kDevicePath, HttpRequestEngine::kPost, 0,
                                                           parameters, nullptr, nullptr, nullptr);
}
