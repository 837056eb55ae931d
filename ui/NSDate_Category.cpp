/*
 * Turns instants into Chinese texts, compares them by day, week, month and year, and does date
 * arithmetic. Calendars are built afresh from the device's locale and time zone when fields are
 * needed, so nothing is cached between calls. Two notions of a day live side by side: adding,
 * subtracting and the After/Before functions use 86400-second steps, while calendarDaysBetween and
 * the field readers follow the wall calendar. The text functions test their limits from nearest to
 * farthest, so the order of those tests matters.
 */
#include "ui/NSDate_Category.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>

#include "platform/foundation/RunLoop.h"
#include "ui/DateFormatter.h"
#include "ui/DeviceLocale.h"

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kSixHours = 21600;
constexpr double kDay = 86400;
constexpr double kWeek = 604800;
constexpr double kThirtyDays = 2592000;
constexpr double kYear = 31536000;
constexpr double kMillisecondThreshold = 140000000000;

// The one source of the present time here: functions relative to now read the main run loop's date
// through it.
sys::Date now() {
    return sys::RunLoop::main().date();
}

// ICU counts milliseconds since 1970 in a double, sys::Date counts seconds.
UDate toUDate(const sys::Date& date) {
    return date.secondsSince1970 * 1000.0;
}

sys::Date fromUDate(UDate time) {
    return sys::Date{time / 1000.0};
}

// The caller owns the returned pointer. Both calendar makers below hand it to ICU, which adopts
// it, so it must not be deleted or used for a second calendar.
icu::TimeZone* deviceTimeZone() {
    return icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(DeviceLocale::sharedInstance().timeZoneId()));
}

icu::Locale deviceLocale() {
    return icu::Locale(DeviceLocale::sharedInstance().localeId().c_str());
}

std::unique_ptr<icu::Calendar> checked(std::unique_ptr<icu::Calendar> calendar, UErrorCode status,
                                       const sys::Date& date) {
    // Both makers pass their status in here, so a calendar that could not be made throws before
    // its time is set.
    if (!calendar || U_FAILURE(status)) {
        throw std::runtime_error("no calendar");  // only when the ICU data is missing
    }
    calendar->setTime(toUDate(date), status);
    return calendar;
}

// The locale's own calendar in the device's time zone, set to `date`.
std::unique_ptr<icu::Calendar> currentCalendar(const sys::Date& date) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(deviceTimeZone(), deviceLocale(), status));
    return checked(std::move(calendar), status, date);
}

// Gregorian whatever the locale's own calendar is; used where the boundaries of years and days
// must not depend on the locale.
std::unique_ptr<icu::Calendar> gregorianCalendar(const sys::Date& date) {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar =
        std::make_unique<icu::GregorianCalendar>(deviceTimeZone(), deviceLocale(), status);
    return checked(std::move(calendar), status, date);
}

// Clears the time and leaves the date fields alone. ICU works out the new instant when it is next
// read, so the four settings take effect together.
void moveToStartOfDay(icu::Calendar& calendar) {
    calendar.set(UCAL_HOUR_OF_DAY, 0);
    calendar.set(UCAL_MINUTE, 0);
    calendar.set(UCAL_SECOND, 0);
    calendar.set(UCAL_MILLISECOND, 0);
}

UDate timeOf(const icu::Calendar& calendar) {
    UErrorCode status = U_ZERO_ERROR;
    return calendar.getTime(status);
}

std::int64_t field(const icu::Calendar& calendar, UCalendarDateFields name) {
    UErrorCode status = U_ZERO_ERROR;
    return calendar.get(name, status);
}

std::int64_t field(const sys::Date& date, UCalendarDateFields name) {
    return field(*currentCalendar(date), name);
}

// Counts whole units and also moves `from` on by that many, so a following call sees only the
// remainder. Negative when `to` is earlier.
std::int64_t difference(icu::Calendar& from, UDate to, UCalendarDateFields name) {
    UErrorCode status = U_ZERO_ERROR;
    return from.fieldDifference(to, name, status);
}

// Calendar days from the day of `from` to the day of `to` (1 when `from` is the day before).
// Counting days, not 86400-second steps, keeps "yesterday" right across daylight-saving changes.
std::int64_t calendarDaysBetween(const sys::Date& from, const sys::Date& to) {
    // Both ends go to midnight first, so from 23:50 to 00:10 the next day is 1 although only 20
    // minutes passed.
    auto start = currentCalendar(from);
    moveToStartOfDay(*start);
    auto end = currentCalendar(to);
    moveToStartOfDay(*end);
    return difference(*start, timeOf(*end), UCAL_DATE);
}

std::string format(const sys::Date& date, const char* pattern) {
    return DateFormatter(pattern).stringFromDate(date);
}

// printf's "%.f": the quotient rounded to a whole number.
std::string rounded(double value) {
    char text[64];
    // Ties go to the even number: 1.5 gives 2, and so does 2.5.
    std::snprintf(text, sizeof text, "%.f", value);
    return text;
}

// seconds / unit truncated toward zero, held inside the 64-bit range.
std::int64_t wholeUnits(double seconds, double unit) {
    const double units = std::trunc(seconds / unit);
    // A little under 2^63. Casting a double outside the 64-bit range is undefined, so such values
    // stop at the limits, and NaN gives 0.
    constexpr double kLimit = 9.2e18;
    if (std::isnan(units)) return 0;
    if (units >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (units <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(units);
}

// Compares the instant with the starts of today, yesterday and this year. Seen on 2024-03-20,
// 2024-03-19 23:00 gives "昨天23:00" and 2024-03-18 09:05 gives "03-18 09:05". `exact` matters only
// for earlier years, where it adds the time to the date.
std::string chatTimeText(const sys::Date& date, bool exact) {
    const sys::Date current = now();
    auto calendar = gregorianCalendar(current);
    moveToStartOfDay(*calendar);
    const UDate startOfToday = timeOf(*calendar);
    UErrorCode status = U_ZERO_ERROR;
    calendar->add(UCAL_DATE, -1, status);
    moveToStartOfDay(*calendar);
    const UDate startOfYesterday = timeOf(*calendar);
    // Back to the present before looking for 1 January: the calendar stands on yesterday, which on
    // New Year's Day belongs to the year before.
    calendar->setTime(toUDate(current), status);
    calendar->set(UCAL_MONTH, UCAL_JANUARY);
    calendar->set(UCAL_DATE, 1);
    moveToStartOfDay(*calendar);
    const UDate startOfYear = timeOf(*calendar);

    const UDate time = toUDate(date);
    const char* pattern = nullptr;
    // There is no upper limit, so a future date is also shown as a bare time.
    if (time >= startOfToday) {
        pattern = "HH:mm";
    } else if (time >= startOfYesterday) {
        // Tested before the year, so on 1 January the day before still reads as yesterday.
        pattern = "昨天HH:mm";
    } else if (time >= startOfYear) {
        pattern = "MM-dd HH:mm";
    } else {
        pattern = exact ? "yyyy-MM-dd HH:mm" : "yyyy-MM-dd";
    }
    return format(date, pattern);
}

}  // namespace

double timeIntervalSince1970InMilliSecond(const sys::Date& date) {
    return date.secondsSince1970 * 1000.0;
}

sys::Date dateWithTimeIntervalInMilliSecondSince1970(double timestamp) {
    // Accepts either unit by size: 1700000000000 is above the threshold and becomes 1700000000
    // seconds, while 1700000000 is kept as seconds.
    return sys::Date{timestamp > kMillisecondThreshold ? timestamp / 1000.0 : timestamp};
}

std::string formattedTimeFromTimeInterval(std::int64_t timestamp) {
    return formattedTime(
        dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(timestamp)));
}

std::string exactFormattedTimeFromTimeInterval(std::int64_t timestamp) {
    return exactFormattedTime(
        dateWithTimeIntervalInMilliSecondSince1970(static_cast<double>(timestamp)));
}

std::string formattedTime(const sys::Date& date) {
    return chatTimeText(date, false);
}

std::string exactFormattedTime(const sys::Date& date) {
    return chatTimeText(date, true);
}

// Goes by elapsed time alone, not by calendar days. A future date has a negative elapsed time and
// takes the first case. The counts are rounded, so 90 seconds give "2分钟前" and 3599 seconds give
// "60分钟前". From 30 days up to 365 the date itself is written.
std::string timeIntervalDescription(const sys::Date& date) {
    const double elapsed = now().secondsSince1970 - date.secondsSince1970;
    if (elapsed < kMinute) return "1分钟内";
    if (elapsed < kHour) return rounded(elapsed / kMinute) + "分钟前";
    if (elapsed < kDay) return rounded(elapsed / kHour) + "小时前";
    if (elapsed < kThirtyDays) return rounded(elapsed / kDay) + "天前";
    if (elapsed < kYear) return format(date, "M月d日");
    return rounded(elapsed / kYear) + "年前";
}

std::string minuteDescription(const sys::Date& date) {
    const std::int64_t daysAgo = calendarDaysBetween(date, now());
    if (daysAgo == 0) return format(date, "ah:mm");
    if (daysAgo == 1) return "昨天 " + format(date, "ah:mm");
    // Within a week the weekday names the day unambiguously; a later day of the future too.
    if (daysAgo < 7) return format(date, "EEEE ah:mm");
    // From seven days back a weekday name would repeat one of the last seven days, so the full
    // date is written.
    return format(date, "yyyy-MM-dd ah:mm");
}

// Counts are truncated here, so 3599 seconds give "59分钟前". The six-hour test comes before the
// calendar one: a date of 22:00 reads "4小时前" at 02:00 and "昨天 22:00" at 05:00.
std::string formattedDateDescription(const sys::Date& date) {
    const double elapsed = std::trunc(now().secondsSince1970 - date.secondsSince1970);
    if (elapsed < kMinute) return "1分钟内";
    if (elapsed < kHour) return std::to_string(wholeUnits(elapsed, kMinute)) + "分钟前";
    if (elapsed < kSixHours) return std::to_string(wholeUnits(elapsed, kHour)) + "小时前";
    const std::int64_t daysAgo = calendarDaysBetween(date, now());
    if (daysAgo == 0) return "今天 " + format(date, "HH:mm");
    if (daysAgo == 1) return "昨天 " + format(date, "HH:mm");
    return format(date, "yyyy-MM-dd HH:mm");
}

// Steps of 86400 seconds from this moment, keeping the time of day unless the clocks change in
// between.
sys::Date dateWithDaysFromNow(std::int64_t days) {
    return dateByAddingDays(now(), days);
}
sys::Date dateWithDaysBeforeNow(std::int64_t days) {
    return dateBySubtractingDays(now(), days);
}
sys::Date dateTomorrow() {
    return dateWithDaysFromNow(1);
}
sys::Date dateYesterday() {
    return dateWithDaysBeforeNow(1);
}
sys::Date dateWithHoursFromNow(std::int64_t hours) {
    return dateByAddingHours(now(), hours);
}
sys::Date dateWithHoursBeforeNow(std::int64_t hours) {
    return dateBySubtractingHours(now(), hours);
}
sys::Date dateWithMinutesFromNow(std::int64_t minutes) {
    return dateByAddingMinutes(now(), minutes);
}
sys::Date dateWithMinutesBeforeNow(std::int64_t minutes) {
    return dateBySubtractingMinutes(now(), minutes);
}

// Compares fields in the device's time zone: instants an hour apart can fall on different days,
// and ones 23 hours apart on the same day.
bool isEqualToDateIgnoringTime(const sys::Date& date, const sys::Date& other) {
    const auto a = currentCalendar(date);
    const auto b = currentCalendar(other);
    return field(*a, UCAL_YEAR) == field(*b, UCAL_YEAR) &&
           field(*a, UCAL_MONTH) == field(*b, UCAL_MONTH) &&
           field(*a, UCAL_DATE) == field(*b, UCAL_DATE);
}

bool isToday(const sys::Date& date) {
    return isEqualToDateIgnoringTime(date, now());
}
bool isTomorrow(const sys::Date& date) {
    return isEqualToDateIgnoringTime(date, dateTomorrow());
}
bool isYesterday(const sys::Date& date) {
    return isEqualToDateIgnoringTime(date, dateYesterday());
}

bool isSameWeekAsDate(const sys::Date& date, const sys::Date& other) {
    if (week(date) != week(other)) return false;
    // Week numbers come round again each year, so the dates must also lie less than seven days
    // apart. The year is not compared because a week can span New Year: 2024-12-30 and 2025-01-02
    // are both in week 1.
    return std::fabs(date.secondsSince1970 - other.secondsSince1970) < kWeek;
}

bool isThisWeek(const sys::Date& date) {
    return isSameWeekAsDate(date, now());
}
bool isNextWeek(const sys::Date& date) {
    // Seven days on is the same weekday one week later, so its week number is the one to match.
    return isSameWeekAsDate(date, sys::Date{now().secondsSince1970 + kWeek});
}
bool isLastWeek(const sys::Date& date) {
    return isSameWeekAsDate(date, sys::Date{now().secondsSince1970 - kWeek});
}

bool isSameMonthAsDate(const sys::Date& date, const sys::Date& other) {
    return month(date) == month(other) && year(date) == year(other);
}
bool isThisMonth(const sys::Date& date) {
    return isSameMonthAsDate(date, now());
}
bool isSameYearAsDate(const sys::Date& date, const sys::Date& other) {
    return year(date) == year(other);
}
bool isThisYear(const sys::Date& date) {
    return isSameYearAsDate(date, now());
}
bool isNextYear(const sys::Date& date) {
    return year(date) == year(now()) + 1;
}
bool isLastYear(const sys::Date& date) {
    return year(date) + 1 == year(now());
}

bool isEarlierThanDate(const sys::Date& date, const sys::Date& other) {
    return date.secondsSince1970 < other.secondsSince1970;
}
bool isLaterThanDate(const sys::Date& date, const sys::Date& other) {
    return date.secondsSince1970 > other.secondsSince1970;
}
bool isInFuture(const sys::Date& date) {
    return isLaterThanDate(date, now());
}
bool isInPast(const sys::Date& date) {
    return isEarlierThanDate(date, now());
}

bool isTypicallyWeekend(const sys::Date& date) {
    const std::int64_t dayOfWeek = weekday(date);
    // ICU numbers the days from Sunday = 1 to Saturday = 7, whichever day the locale's week starts
    // on.
    return dayOfWeek == 1 || dayOfWeek == 7;
}
bool isTypicallyWorkday(const sys::Date& date) {
    return !isTypicallyWeekend(date);
}

// A negative count moves back. The count becomes a double before the multiplication, so a huge one
// loses precision instead of overflowing an integer.
sys::Date dateByAddingDays(const sys::Date& date, std::int64_t days) {
    return sys::Date{date.secondsSince1970 + static_cast<double>(days) * kDay};
}
sys::Date dateBySubtractingDays(const sys::Date& date, std::int64_t days) {
    return sys::Date{date.secondsSince1970 - static_cast<double>(days) * kDay};
}
sys::Date dateByAddingHours(const sys::Date& date, std::int64_t hours) {
    return sys::Date{date.secondsSince1970 + static_cast<double>(hours) * kHour};
}
sys::Date dateBySubtractingHours(const sys::Date& date, std::int64_t hours) {
    return sys::Date{date.secondsSince1970 - static_cast<double>(hours) * kHour};
}
sys::Date dateByAddingMinutes(const sys::Date& date, std::int64_t minutes) {
    return sys::Date{date.secondsSince1970 + static_cast<double>(minutes) * kMinute};
}
sys::Date dateBySubtractingMinutes(const sys::Date& date, std::int64_t minutes) {
    return sys::Date{date.secondsSince1970 - static_cast<double>(minutes) * kMinute};
}

sys::Date dateAtStartOfDay(const sys::Date& date) {
    auto calendar = currentCalendar(date);
    moveToStartOfDay(*calendar);
    return fromUDate(timeOf(*calendar));
}

// Measures from `other` to `date`, so the fields are negative when `date` is earlier. From
// 2024-01-01 00:00 to 2025-03-10 05:00: 1 year and 2 months reach 2025-03-01, then 1 week, 2 days
// and 5 hours remain.
DateComponents componentsWithOffsetFromDate(const sys::Date& date, const sys::Date& other) {
    auto calendar = currentCalendar(other);
    const UDate target = toUDate(date);
    DateComponents offset;
    // Largest field first: each difference moves the calendar on before the next is taken.
    offset.year = difference(*calendar, target, UCAL_YEAR);
    offset.month = difference(*calendar, target, UCAL_MONTH);
    // Weeks are taken out before days, so `day` holds only what is left of a week.
    offset.week = difference(*calendar, target, UCAL_WEEK_OF_YEAR);
    offset.day = difference(*calendar, target, UCAL_DATE);
    offset.hour = difference(*calendar, target, UCAL_HOUR_OF_DAY);
    offset.minute = difference(*calendar, target, UCAL_MINUTE);
    offset.second = difference(*calendar, target, UCAL_SECOND);
    return offset;
}

// Truncated toward zero: 90 seconds later gives 1, 90 seconds earlier gives -1. The Before
// functions swap the operands and so turn the sign round.
std::int64_t minutesAfterDate(const sys::Date& date, const sys::Date& other) {
    return wholeUnits(date.secondsSince1970 - other.secondsSince1970, kMinute);
}
std::int64_t minutesBeforeDate(const sys::Date& date, const sys::Date& other) {
    return wholeUnits(other.secondsSince1970 - date.secondsSince1970, kMinute);
}
std::int64_t hoursAfterDate(const sys::Date& date, const sys::Date& other) {
    return wholeUnits(date.secondsSince1970 - other.secondsSince1970, kHour);
}
std::int64_t hoursBeforeDate(const sys::Date& date, const sys::Date& other) {
    return wholeUnits(other.secondsSince1970 - date.secondsSince1970, kHour);
}
// Full 86400-second spans, not midnights passed: from 23:00 to 01:00 the next day is 0.
std::int64_t daysAfterDate(const sys::Date& date, const sys::Date& other) {
    return wholeUnits(date.secondsSince1970 - other.secondsSince1970, kDay);
}
std::int64_t daysBeforeDate(const sys::Date& date, const sys::Date& other) {
    return wholeUnits(other.secondsSince1970 - date.secondsSince1970, kDay);
}

// Positive when `other` is later, the opposite sign to daysAfterDate. Calendar days keep the wall
// time, so 08:00 to 08:00 across a 23-hour day is 1, where 86400-second spans would give 0.
std::int64_t distanceInDaysToDate(const sys::Date& date, const sys::Date& other) {
    auto calendar = gregorianCalendar(date);
    return difference(*calendar, toUDate(other), UCAL_DATE);
}

std::int64_t hour(const sys::Date& date) {
    return field(date, UCAL_HOUR_OF_DAY);
}
std::int64_t minute(const sys::Date& date) {
    return field(date, UCAL_MINUTE);
}
std::int64_t seconds(const sys::Date& date) {
    return field(date, UCAL_SECOND);
}
std::int64_t day(const sys::Date& date) {
    return field(date, UCAL_DATE);
}
std::int64_t month(const sys::Date& date) {
    // ICU counts months from 0 for January.
    return field(date, UCAL_MONTH) + 1;
}
// The numbering depends on the locale: which weekday starts a week and how many days the year's
// first week needs.
std::int64_t week(const sys::Date& date) {
    return field(date, UCAL_WEEK_OF_YEAR);
}
std::int64_t weekday(const sys::Date& date) {
    return field(date, UCAL_DAY_OF_WEEK);
}
// Tells which occurrence of its weekday in the month the date is: days 1 to 7 give 1, days 8 to 14
// give 2.
std::int64_t nthWeekday(const sys::Date& date) {
    return field(date, UCAL_DAY_OF_WEEK_IN_MONTH);
}
// The year in the locale's own calendar: 2024 reads as 2567 where that is the Buddhist one.
std::int64_t year(const sys::Date& date) {
    return field(date, UCAL_YEAR);
}

std::int64_t nearestHour(const sys::Date&) {
    // Half an hour is added to the present time before the hour is read: 10:29 gives 10, 10:30
    // gives 11 and 23:45 gives 0.
    return hour(sys::Date{now().secondsSince1970 + kMinute * 30});
}
