#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

// Formats and parses dates with a pattern ("yyyy-MM-dd HH:mm") in the locale and time zone of
// DeviceLocale at the time it is created. Letters outside quotes are pattern fields; other
// characters, Chinese included, are literal text.
class DateFormatter {
public:
    // No pattern: formats every date as "".
    DateFormatter();
    explicit DateFormatter(std::string_view format);
    ~DateFormatter();
    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;

    const std::string& dateFormat() const { return format_; }
    void setDateFormat(std::string_view format);

    // The texts of the "a" field; the locale's own until set.
    void setAMSymbol(std::string symbol);
    void setPMSymbol(std::string symbol);

    const std::string& timeZoneId() const { return timeZoneId_; }
    const std::string& localeId() const { return localeId_; }

    // "" when the pattern is not valid.
    std::string stringFromDate(sys::Date date) const;
    // None unless the whole text matches the pattern.
    std::optional<sys::Date> dateFromString(std::string_view text) const;

private:
    struct Impl;

    void applySymbols();

    std::string format_;
    std::optional<std::string> amSymbol_;
    std::optional<std::string> pmSymbol_;
    std::string timeZoneId_;
    std::string localeId_;
    std::unique_ptr<Impl> impl_;
};
