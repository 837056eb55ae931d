#pragma once

// The version check (a forced update alert, or an optional one at most once every 5 days after
// the user declined it) and the device-information upload.
class QYAPPConfig {
public:
    static constexpr const char* kVersionPath = "/api/pub/version";
    static constexpr const char* kDevicePath = "api/user/user_extend";
    static constexpr const char* kAlertDateKey = "AlertDate";
    static constexpr double kQuietPeriod = 432000;
    static constexpr const char* kUpToDateText = "当前版本是最新版";
    static constexpr const char* kCheckFailedText = "请求失败，请检查网络连接";

    // With `showAlert`, an up-to-date answer and a failure are shown too.
    static void checkNewVersionShowAlert(bool showAlert);
    static void checkNewVersion();
    // Only for a signed-in user; the reply is ignored.
    static void requestUpdateDeviceInfo();
};
