/*
 * Answers which zone and locale to use: the pinned id if there is one, else ICU's current default.
 * A mutex guards the two pinned ids, and an empty string means not pinned.
 */
#include "ui/DeviceLocale.h"

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

#include "platform/foundation/TestReset.h"

DeviceLocale& DeviceLocale::sharedInstance() {
    static DeviceLocale instance;
    return instance;
}

DeviceLocale::DeviceLocale() {
    // The callback looks the instance up only when it runs; doing so during this constructor would
    // re-enter the static's initialisation.
    sys::TestReset::add([] { sharedInstance().resetForTesting(); });
}

std::string DeviceLocale::timeZoneId() const {
    {
        // The lock covers just the pinned id and is released before ICU is asked.
        std::lock_guard lock(mutex_);
        if (!timeZoneId_.empty()) return timeZoneId_;
    }
    // createDefault hands over a new object, which the unique_ptr frees.
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text;
}

std::string DeviceLocale::localeId() const {
    {
        std::lock_guard lock(mutex_);
        if (!localeId_.empty()) return localeId_;
    }
    return icu::Locale::getDefault().getName();
}

void DeviceLocale::setTimeZoneId(std::string id) {
    std::lock_guard lock(mutex_);
    timeZoneId_ = std::move(id);
}

void DeviceLocale::setLocaleId(std::string id) {
    std::lock_guard lock(mutex_);
    localeId_ = std::move(id);
}

void DeviceLocale::resetForTesting() {
    std::lock_guard lock(mutex_);
    timeZoneId_.clear();
    localeId_.clear();
}
