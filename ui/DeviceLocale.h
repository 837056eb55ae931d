#pragma once

#include <mutex>
#include <string>

// The time zone and locale that dates are shown in: the device's (TZ, LANG) unless pinned, as
// tests do to get the same texts on every machine.
class DeviceLocale {
public:
    static DeviceLocale& sharedInstance();

    DeviceLocale(const DeviceLocale&) = delete;
    DeviceLocale& operator=(const DeviceLocale&) = delete;

    // An Olson id such as "Asia/Shanghai".
    std::string timeZoneId() const;
    // An ICU locale id such as "zh_CN".
    std::string localeId() const;

    // An empty id returns to the device's.
    void setTimeZoneId(std::string id);
    void setLocaleId(std::string id);

    void resetForTesting();

private:
    DeviceLocale();

    mutable std::mutex mutex_;
    std::string timeZoneId_;
    std::string localeId_;
};
