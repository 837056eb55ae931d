/*
 * Wraps an ICU SimpleDateFormat that is rebuilt whenever the pattern changes. The zone and locale
 * ids are read once at construction and reused for each rebuild, while custom AM and PM texts are
 * kept apart from the ICU object so they can be put back afterwards. Without a usable ICU object,
 * formatting gives "" and parsing gives none.
 */
#include "ui/DateFormatter.h"

#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "ui/DeviceLocale.h"

struct DateFormatter::Impl {
    // Null when the pattern does not compile.
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter() : DateFormatter(std::string_view{}) {}

DateFormatter::DateFormatter(std::string_view format)
    : timeZoneId_(DeviceLocale::sharedInstance().timeZoneId()),
      localeId_(DeviceLocale::sharedInstance().localeId()),
      impl_(std::make_unique<Impl>()) {
    // This runs in the body because it reads the zone id, the locale id and impl_, which must be
    // set first.
    setDateFormat(format);
}

DateFormatter::~DateFormatter() = default;
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;

void DateFormatter::setDateFormat(std::string_view format) {
    format_ = std::string(format);
    // A moved-from formatter has no impl_; setting a pattern gives it a new one.
    if (!impl_) impl_ = std::make_unique<Impl>();
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(format), icu::Locale(localeId_.c_str()), status);
    if (U_FAILURE(status)) {
        // Dropping the old format keeps a bad pattern from formatting with the previous one.
        impl_->format.reset();
        return;
    }
    // The ICU formatter takes ownership of the zone, so it is not freed here.
    formatter->adoptTimeZone(
        icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(timeZoneId_)));
    // Strict parsing rejects a month 13 instead of rolling it into the next year.
    formatter->setLenient(false);
    impl_->format = std::move(formatter);
    // The new ICU object starts with the locale's own texts, so symbols set earlier must be
    // applied again.
    applySymbols();
}

void DateFormatter::setAMSymbol(std::string symbol) {
    amSymbol_ = std::move(symbol);
    applySymbols();
}

void DateFormatter::setPMSymbol(std::string symbol) {
    pmSymbol_ = std::move(symbol);
    applySymbols();
}

void DateFormatter::applySymbols() {
    if (!impl_ || !impl_->format || (!amSymbol_ && !pmSymbol_)) return;
    icu::DateFormatSymbols symbols(*impl_->format->getDateFormatSymbols());
    std::int32_t count = 0;
    const icu::UnicodeString* current = symbols.getAmPmStrings(count);
    icu::UnicodeString amPm[2];
    // Both current texts are copied first, so setting just one symbol leaves the other as it was.
    for (std::int32_t i = 0; i < 2 && i < count; ++i) amPm[i] = current[i];
    if (amSymbol_) amPm[0] = icu::UnicodeString::fromUTF8(*amSymbol_);
    if (pmSymbol_) amPm[1] = icu::UnicodeString::fromUTF8(*pmSymbol_);
    symbols.setAmPmStrings(amPm, 2);
    impl_->format->setDateFormatSymbols(symbols);
}

std::string DateFormatter::stringFromDate(sys::Date date) const {
    if (!impl_ || !impl_->format) return {};
    icu::UnicodeString text;
    // ICU counts in milliseconds, sys::Date in seconds.
    impl_->format->format(date.secondsSince1970 * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<sys::Date> DateFormatter::dateFromString(std::string_view text) const {
    if (!impl_ || !impl_->format) return std::nullopt;
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    const UDate parsed = impl_->format->parse(input, position);
    // ICU can succeed on a prefix: with "2023-11-15 06:13:20 tail" it stops at index 19 of 24,
    // which counts as a failure here.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) {
        return std::nullopt;
    }
    return sys::Date{parsed / 1000.0};
}
