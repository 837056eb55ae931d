#pragma once

#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"
#include "ui/DateComponents.h"

// Chat time texts, relative-time texts and calendar arithmetic on dates. "Now" is the main run
// loop's clock; texts use DeviceLocale's time zone and locale. Day, hour and minute arithmetic
// uses fixed second counts (a day is always 86400 s).

// Timestamps and chat time texts.
double timeIntervalSince1970InMilliSecond(const sys::Date& date);
// A value above 140000000000 is taken as milliseconds, anything else as seconds.
sys::Date dateWithTimeIntervalInMilliSecondSince1970(double timestamp);
std::string formattedTimeFromTimeInterval(std::int64_t timestamp);
std::string exactFormattedTimeFromTimeInterval(std::int64_t timestamp);
// "HH:mm" today (and later), "昨天HH:mm" yesterday, "MM-dd HH:mm" this year, else "yyyy-MM-dd".
std::string formattedTime(const sys::Date& date);
// As formattedTime, but "yyyy-MM-dd HH:mm" for earlier years.
std::string exactFormattedTime(const sys::Date& date);

// Relative-time texts in Chinese.
std::string timeIntervalDescription(const sys::Date& date);
std::string minuteDescription(const sys::Date& date);
std::string formattedDateDescription(const sys::Date& date);

// Dates relative to now.
sys::Date dateWithDaysFromNow(std::int64_t days);
sys::Date dateWithDaysBeforeNow(std::int64_t days);
sys::Date dateTomorrow();
sys::Date dateYesterday();
sys::Date dateWithHoursFromNow(std::int64_t hours);
sys::Date dateWithHoursBeforeNow(std::int64_t hours);
sys::Date dateWithMinutesFromNow(std::int64_t minutes);
sys::Date dateWithMinutesBeforeNow(std::int64_t minutes);

// Comparisons.
bool isEqualToDateIgnoringTime(const sys::Date& date, const sys::Date& other);
bool isToday(const sys::Date& date);
bool isTomorrow(const sys::Date& date);
bool isYesterday(const sys::Date& date);
bool isSameWeekAsDate(const sys::Date& date, const sys::Date& other);
bool isThisWeek(const sys::Date& date);
bool isNextWeek(const sys::Date& date);
bool isLastWeek(const sys::Date& date);
bool isSameMonthAsDate(const sys::Date& date, const sys::Date& other);
bool isThisMonth(const sys::Date& date);
bool isSameYearAsDate(const sys::Date& date, const sys::Date& other);
bool isThisYear(const sys::Date& date);
bool isNextYear(const sys::Date& date);
bool isLastYear(const sys::Date& date);
bool isEarlierThanDate(const sys::Date& date, const sys::Date& other);
bool isLaterThanDate(const sys::Date& date, const sys::Date& other);
bool isInFuture(const sys::Date& date);
bool isInPast(const sys::Date& date);
bool isTypicallyWeekend(const sys::Date& date);
bool isTypicallyWorkday(const sys::Date& date);

// Arithmetic.
sys::Date dateByAddingDays(const sys::Date& date, std::int64_t days);
sys::Date dateBySubtractingDays(const sys::Date& date, std::int64_t days);
sys::Date dateByAddingHours(const sys::Date& date, std::int64_t hours);
sys::Date dateBySubtractingHours(const sys::Date& date, std::int64_t hours);
sys::Date dateByAddingMinutes(const sys::Date& date, std::int64_t minutes);
sys::Date dateBySubtractingMinutes(const sys::Date& date, std::int64_t minutes);
sys::Date dateAtStartOfDay(const sys::Date& date);
// The calendar difference from `other` to `date`. Weekday and weekday ordinal carry no
// difference and stay 0.
DateComponents componentsWithOffsetFromDate(const sys::Date& date, const sys::Date& other);
// Whole minutes, hours or days between the dates, truncated toward zero.
std::int64_t minutesAfterDate(const sys::Date& date, const sys::Date& other);
std::int64_t minutesBeforeDate(const sys::Date& date, const sys::Date& other);
std::int64_t hoursAfterDate(const sys::Date& date, const sys::Date& other);
std::int64_t hoursBeforeDate(const sys::Date& date, const sys::Date& other);
std::int64_t daysAfterDate(const sys::Date& date, const sys::Date& other);
std::int64_t daysBeforeDate(const sys::Date& date, const sys::Date& other);
// Whole calendar days from `date` to `other`, negative when `other` is earlier.
std::int64_t distanceInDaysToDate(const sys::Date& date, const sys::Date& other);

// Calendar components.
std::int64_t hour(const sys::Date& date);
std::int64_t minute(const sys::Date& date);
std::int64_t seconds(const sys::Date& date);
std::int64_t day(const sys::Date& date);
std::int64_t month(const sys::Date& date);
std::int64_t week(const sys::Date& date);
std::int64_t weekday(const sys::Date& date);
std::int64_t nthWeekday(const sys::Date& date);
std::int64_t year(const sys::Date& date);
// The whole hour nearest to now (the hour of now + 30 minutes); the receiver does not enter.
std::int64_t nearestHour(const sys::Date& date);
