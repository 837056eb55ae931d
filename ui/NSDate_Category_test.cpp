/*
 * Builds known instants, sets the clock and time zone, and compares the resulting texts,
 * comparisons and differences with literal values. The instants come from plain integer arithmetic
 * with an explicit UTC offset, so an expected value does not depend on the calendar code being
 * tested. The clock and DeviceLocale are shared state: a test that expects fixed texts must set
 * the clock before it calls a function that reads now, and one that needs another time zone
 * switches it in its body.
 */
#include "ui/NSDate_Category.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/SandboxTest.h"
#include "ui/DeviceLocale.h"

namespace {

// Seconds since 1970 of a wall-clock time at a fixed UTC offset.
sys::Date at(int y, int mo, int d, int h, int mi, int s = 0, int offsetHours = 8) {
    // Days from 1970-01-01 to the civil date (proleptic Gregorian).
    y -= mo <= 2;
    // Division truncates toward zero, so negative years are shifted by 399 to get the floor. That
    // keeps yearOfEra within 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // Months are counted from March, which puts the leap day at the end of the year; this is why
    // January and February were moved to the previous year above. 20 March gives 0 + 20 - 1 = 19.
    const int dayOfYear = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 days separate 1 March of year 0 from
    // 1970-01-01. For 2024-03-20: 5 * 146097 + 8785 - 719468 = 19802.
    const double days = era * 146097.0 + dayOfEra - 719468;
    // The offset is subtracted because a zone east of UTC shows a later wall-clock time: 15:00 at
    // +8 is 07:00 UTC. Callers must pass the offset in force on that date, daylight saving
    // included.
    return sys::Date{days * 86400 + h * 3600 + mi * 60 + s - offsetHours * 3600.0};
}

sys::Date secondsBefore(const sys::Date& date, double s) {
    return sys::Date{date.secondsSince1970 - s};
}

class NSDateCategoryTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        // Matches the default offset of 8 hours in at(). Setting it before each test also undoes
        // the switch to another zone that some tests make.
        DeviceLocale::sharedInstance().setTimeZoneId("Asia/Shanghai");
        DeviceLocale::sharedInstance().setLocaleId("zh_CN");
    }

    sys::Date now() const { return sys::RunLoop::main().date(); }
};

TEST_F(NSDateCategoryTest, TimestampsAboveTheThresholdAreMilliseconds) {
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(1400000000000), sys::Date{1400000000});
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(1400000000), sys::Date{1400000000});
    // The threshold itself still counts as seconds; only the next value up is divided by 1000.
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(140000000000), sys::Date{140000000000});
    EXPECT_EQ(dateWithTimeIntervalInMilliSecondSince1970(140000000001), sys::Date{140000000.001});
    EXPECT_EQ(timeIntervalSince1970InMilliSecond(sys::Date{1.5}), 1500);
}

TEST_F(NSDateCategoryTest, ChatTimeTextDependsOnDayAndYear) {
    clock().setDate(at(2024, 3, 20, 15, 0));
    struct Case {
        sys::Date date;
        const char* formatted;
        const char* exact;
    };
    // The cases sit on the edges between forms. A date after today, such as 2 April, gets the bare
    // time with no day, and one minute separates the yesterday form from the month-day form, and
    // this year from the last.
    for (const Case& c : {Case{at(2024, 3, 20, 18, 30), "18:30", "18:30"},
                          Case{at(2024, 4, 2, 9, 5), "09:05", "09:05"},
                          Case{at(2024, 3, 20, 0, 0), "00:00", "00:00"},
                          Case{at(2024, 3, 19, 23, 59), "昨天23:59", "昨天23:59"},
                          Case{at(2024, 3, 19, 0, 0), "昨天00:00", "昨天00:00"},
                          Case{at(2024, 3, 18, 23, 59), "03-18 23:59", "03-18 23:59"},
                          Case{at(2024, 1, 1, 0, 0), "01-01 00:00", "01-01 00:00"},
                          Case{at(2023, 12, 31, 23, 59), "2023-12-31", "2023-12-31 23:59"}}) {
        EXPECT_EQ(formattedTime(c.date), c.formatted) << c.date.secondsSince1970;
        EXPECT_EQ(exactFormattedTime(c.date), c.exact) << c.date.secondsSince1970;
    }
    const auto seconds = static_cast<std::int64_t>(at(2024, 3, 19, 8, 5).secondsSince1970);
    EXPECT_EQ(formattedTimeFromTimeInterval(seconds), "昨天08:05");
    EXPECT_EQ(formattedTimeFromTimeInterval(seconds * 1000), "昨天08:05");
    // The extra 999 ms stay within the same minute, so the text does not round up to 08:06.
    EXPECT_EQ(exactFormattedTimeFromTimeInterval(seconds * 1000 + 999), "昨天08:05");
}

TEST_F(NSDateCategoryTest, ChatTimeTextAcrossTheYearChange) {
    clock().setDate(at(2025, 1, 1, 10, 0));
    // Yesterday is decided before the year is compared; otherwise 31 December seen from 1 January
    // would get the form for earlier years.
    EXPECT_EQ(formattedTime(at(2024, 12, 31, 8, 5)), "昨天08:05");
    EXPECT_EQ(formattedTime(at(2024, 12, 30, 8, 5)), "2024-12-30");

    clock().setDate(at(2025, 1, 2, 10, 0));
    // One day later the same instant is two days back, so the year now decides although only two
    // days have passed.
    EXPECT_EQ(formattedTime(at(2024, 12, 31, 8, 5)), "2024-12-31");
    EXPECT_EQ(exactFormattedTime(at(2024, 12, 31, 8, 5)), "2024-12-31 08:05");
    EXPECT_EQ(formattedTime(at(2025, 1, 1, 0, 0)), "昨天00:00");

    clock().setDate(at(2025, 1, 9, 10, 0));
    EXPECT_EQ(formattedTime(at(2025, 1, 1, 0, 0)), "01-01 00:00");
}

TEST_F(NSDateCategoryTest, YesterdayIsTheCalendarDayBeforeAcrossDaylightSaving) {
    DeviceLocale::sharedInstance().setTimeZoneId("America/New_York");
    // Clocks went forward on 10 March 2024, so that day had 23 hours: 23:30 on the 9th lies
    // less than 86400 s before midnight of the 11th, yet two days back.
    clock().setDate(at(2024, 3, 11, 12, 0, 0, -4));
    // 23:30 at -5 is 04:30 UTC on the 10th and midnight of the 11th at -4 is 04:00 UTC, so the gap
    // is 23.5 hours or 84600 s. Subtracting one fixed day from midnight would wrongly call this
    // yesterday.
    EXPECT_EQ(formattedTime(at(2024, 3, 9, 23, 30, 0, -5)), "03-09 23:30");
    // Still offset -5, because 00:30 comes before the change at 02:00 that morning.
    EXPECT_EQ(formattedTime(at(2024, 3, 10, 0, 30, 0, -5)), "昨天00:30");
    EXPECT_EQ(formattedDateDescription(at(2024, 3, 10, 0, 30, 0, -5)), "昨天 00:30");
    EXPECT_EQ(formattedDateDescription(at(2024, 3, 9, 23, 30, 0, -5)), "2024-03-09 23:30");
    EXPECT_EQ(minuteDescription(at(2024, 3, 10, 0, 30, 0, -5)), "昨天 上午12:30");
}

TEST_F(NSDateCategoryTest, TimeIntervalDescriptionRoundsElapsedUnits) {
    clock().setDate(at(2024, 4, 14, 12, 0));
    const sys::Date current = now();
    struct Case {
        double secondsAgo;
        const char* text;
    };
    // The unit is chosen from the raw elapsed time and only then rounded, so 3594 s is 59.9
    // minutes and reads as 60 minutes, not 1 hour. 90 s is 1.5 and rounds up to 2. Forty days
    // before 14 April is 5 March, past the range counted in days, and a future date falls into the
    // under-a-minute text.
    for (const Case& c :
         {Case{59, "1分钟内"}, Case{60, "1分钟前"}, Case{90, "2分钟前"}, Case{3594, "60分钟前"},
          Case{3600, "1小时前"}, Case{86400, "1天前"}, Case{29.5 * 86400, "30天前"},
          Case{40 * 86400, "3月5日"}, Case{400 * 86400, "1年前"}, Case{-600, "1分钟内"}}) {
        EXPECT_EQ(timeIntervalDescription(secondsBefore(current, c.secondsAgo)), c.text)
            << c.secondsAgo;
    }
}

TEST_F(NSDateCategoryTest, FormattedDateDescriptionTruncatesAndNamesTheDay) {
    clock().setDate(at(2024, 3, 20, 15, 0));
    const sys::Date current = now();
    struct Case {
        sys::Date date;
        const char* text;
    };
    // Unlike timeIntervalDescription, partial units are dropped: 119 s is 1 minute and 5 h 59 min
    // is 5 hours. At 7 hours the text has already changed from elapsed hours to a named day with a
    // clock time.
    for (const Case& c : {Case{secondsBefore(current, 119), "1分钟前"},
                          Case{secondsBefore(current, 5 * 3600 + 59 * 60), "5小时前"},
                          Case{secondsBefore(current, 7 * 3600), "今天 08:00"},
                          Case{at(2024, 3, 19, 23, 59), "昨天 23:59"},
                          Case{at(2024, 3, 17, 15, 0), "2024-03-17 15:00"},
                          Case{at(2024, 3, 25, 15, 0), "1分钟内"}}) {
        EXPECT_EQ(formattedDateDescription(c.date), c.text) << c.date.secondsSince1970;
    }

    clock().setDate(at(2024, 3, 21, 3, 0));
    // Seven hours before 03:00 is 20:00 on the 19th, so the day name follows the calendar, not the
    // number of hours elapsed.
    EXPECT_EQ(formattedDateDescription(secondsBefore(now(), 7 * 3600)), "昨天 20:00");
}

TEST_F(NSDateCategoryTest, MinuteDescriptionUsesTwelveHourTimeAndWeekdays) {
    clock().setDate(at(2024, 3, 20, 15, 0));  // a Wednesday
    struct Case {
        sys::Date date;
        const char* text;
    };
    // Six days back still gets a weekday name, while seven days back gets the full date, since the
    // weekday would be the same as today's. Two days ahead is named by weekday too. Midnight reads
    // as 12:00 in the morning half.
    for (const Case& c :
         {Case{at(2024, 3, 20, 21, 5), "下午9:05"}, Case{at(2024, 3, 20, 0, 0), "上午12:00"},
          Case{at(2024, 3, 19, 9, 30), "昨天 上午9:30"},
          Case{at(2024, 3, 14, 9, 30), "星期四 上午9:30"},
          Case{at(2024, 3, 22, 13, 0), "星期五 下午1:00"},
          Case{at(2024, 3, 13, 15, 0), "2024-03-13 下午3:00"}}) {
        EXPECT_EQ(minuteDescription(c.date), c.text) << c.date.secondsSince1970;
    }
}

TEST_F(NSDateCategoryTest, DatesRelativeToNowUseFixedSecondCounts) {
    // The exact comparisons below require the clock to stand still between this reading and the
    // calls.
    const double t = now().secondsSince1970;
    EXPECT_EQ(dateWithDaysFromNow(2).secondsSince1970, t + 2 * 86400);
    EXPECT_EQ(dateWithDaysBeforeNow(2).secondsSince1970, t - 2 * 86400);
    EXPECT_EQ(dateTomorrow().secondsSince1970, t + 86400);
    EXPECT_EQ(dateYesterday().secondsSince1970, t - 86400);
    EXPECT_EQ(dateWithHoursFromNow(3).secondsSince1970, t + 3 * 3600);
    EXPECT_EQ(dateWithHoursBeforeNow(3).secondsSince1970, t - 3 * 3600);
    EXPECT_EQ(dateWithMinutesFromNow(-4).secondsSince1970, t - 4 * 60);
    EXPECT_EQ(dateWithMinutesBeforeNow(4).secondsSince1970, t - 4 * 60);

    DeviceLocale::sharedInstance().setTimeZoneId("America/New_York");
    const sys::Date beforeChange = at(2024, 3, 9, 12, 0, 0, -5);
    EXPECT_EQ(dateByAddingDays(beforeChange, 1).secondsSince1970,
              beforeChange.secondsSince1970 + 86400);
    // The day added is 86400 s, but 10 March has only 23 hours, so noon becomes 13:00 on the wall
    // clock.
    EXPECT_EQ(hour(dateByAddingDays(beforeChange, 1)), 13);
    EXPECT_EQ(dateBySubtractingDays(beforeChange, -1), dateByAddingDays(beforeChange, 1));
    EXPECT_EQ(dateBySubtractingHours(beforeChange, 2), dateByAddingHours(beforeChange, -2));
    EXPECT_EQ(dateBySubtractingMinutes(beforeChange, 2), dateByAddingMinutes(beforeChange, -2));
}

TEST_F(NSDateCategoryTest, ComparisonsAgainstNow) {
    clock().setDate(at(2024, 3, 20, 15, 0));  // Wednesday
    EXPECT_TRUE(isToday(at(2024, 3, 20, 0, 0)));
    EXPECT_FALSE(isToday(at(2024, 3, 19, 23, 59)));
    EXPECT_TRUE(isTomorrow(at(2024, 3, 21, 23, 59)));
    EXPECT_TRUE(isYesterday(at(2024, 3, 19, 0, 0)));
    EXPECT_TRUE(isThisWeek(at(2024, 3, 21, 10, 0)));
    EXPECT_TRUE(isNextWeek(at(2024, 3, 27, 10, 0)));
    EXPECT_TRUE(isLastWeek(at(2024, 3, 13, 10, 0)));
    EXPECT_FALSE(isThisWeek(at(2023, 3, 22, 10, 0)));  // same week number, a year earlier
    EXPECT_TRUE(isThisMonth(at(2024, 3, 1, 0, 0)));
    EXPECT_FALSE(isThisMonth(at(2023, 3, 20, 15, 0)));
    EXPECT_TRUE(isThisYear(at(2024, 1, 1, 0, 0)));
    EXPECT_TRUE(isNextYear(at(2025, 6, 1, 0, 0)));
    EXPECT_TRUE(isLastYear(at(2023, 6, 1, 0, 0)));
    EXPECT_FALSE(isLastYear(at(2022, 6, 1, 0, 0)));

    const sys::Date current = now();
    // Both comparisons are strict: an instant is neither earlier nor later than itself, and now is
    // neither past nor future.
    EXPECT_FALSE(isEarlierThanDate(current, current));
    EXPECT_FALSE(isLaterThanDate(current, current));
    EXPECT_FALSE(isInFuture(current));
    EXPECT_FALSE(isInPast(current));
    EXPECT_TRUE(isInFuture(sys::Date{current.secondsSince1970 + 1}));
    EXPECT_TRUE(isInPast(sys::Date{current.secondsSince1970 - 1}));

    EXPECT_TRUE(isTypicallyWeekend(at(2024, 3, 23, 12, 0)));
    EXPECT_TRUE(isTypicallyWeekend(at(2024, 3, 24, 12, 0)));
    EXPECT_TRUE(isTypicallyWorkday(at(2024, 3, 25, 12, 0)));
}

TEST_F(NSDateCategoryTest, DifferencesBetweenDates) {
    const sys::Date base = at(2024, 3, 20, 15, 0);
    const sys::Date later = sys::Date{base.secondsSince1970 + 119};
    EXPECT_EQ(minutesAfterDate(later, base), 1);
    // Negative differences truncate toward zero as well: -119 s is -1.98 minutes and gives -1,
    // where a floor would give -2.
    EXPECT_EQ(minutesBeforeDate(later, base), -1);
    EXPECT_EQ(hoursAfterDate(base, sys::Date{base.secondsSince1970 - 7199}), 1);
    EXPECT_EQ(hoursBeforeDate(base, sys::Date{base.secondsSince1970 - 7199}), -1);
    // From 16:00 on the 17th to 15:00 on the 20th is 71 hours, one short of three days.
    EXPECT_EQ(daysAfterDate(base, at(2024, 3, 17, 16, 0)), 2);
    EXPECT_EQ(daysBeforeDate(base, at(2024, 3, 17, 16, 0)), -2);

    // Two hours apart across midnight counts as 0: a day has to be complete, and a change of date
    // is not enough.
    EXPECT_EQ(distanceInDaysToDate(at(2024, 3, 18, 23, 0), at(2024, 3, 19, 1, 0)), 0);
    EXPECT_EQ(distanceInDaysToDate(base, at(2024, 3, 23, 15, 0)), 3);
    EXPECT_EQ(distanceInDaysToDate(base, at(2024, 3, 17, 14, 0)), -3);

    DateComponents expected;
    expected.year = 1;
    expected.month = 2;
    expected.day = 5;
    expected.hour = 2;
    expected.minute = 30;
    expected.second = 15;
    // Larger units are taken first: one year reaches 15 January 2025, two months 15 March, five
    // days 20 March at 10:00, leaving 2:30:15. Five days do not fill a week, so week stays 0.
    EXPECT_EQ(componentsWithOffsetFromDate(at(2025, 3, 20, 12, 30, 15), at(2024, 1, 15, 10, 0)),
              expected);
    DateComponents weeks;
    weeks.week = 2;
    weeks.day = 1;
    // Fifteen days split into 2 weeks and 1 day, so day holds only what is left after the weeks.
    EXPECT_EQ(componentsWithOffsetFromDate(at(2024, 3, 20, 0, 0), at(2024, 3, 5, 0, 0)), weeks);
}

TEST_F(NSDateCategoryTest, CalendarComponents) {
    const sys::Date date = at(2024, 3, 20, 15, 4, 5);  // the third Wednesday of March
    EXPECT_EQ(year(date), 2024);
    EXPECT_EQ(month(date), 3);
    EXPECT_EQ(day(date), 20);
    EXPECT_EQ(hour(date), 15);
    EXPECT_EQ(minute(date), 4);
    EXPECT_EQ(seconds(date), 5);
    // Weekdays count from Sunday as 1, which makes Wednesday 4.
    EXPECT_EQ(weekday(date), 4);
    EXPECT_EQ(nthWeekday(date), 3);
    EXPECT_EQ(week(date), 12);
    EXPECT_EQ(dateAtStartOfDay(sys::Date{date.secondsSince1970 + 0.5}), at(2024, 3, 20, 0, 0));

    clock().setDate(at(2024, 3, 20, 15, 29, 59));
    // 15:29:59 plus 30 minutes is 15:59:59, still hour 15; one second more reaches 16:00:00. The
    // argument stays at 15:04:05 throughout.
    EXPECT_EQ(nearestHour(date), 15);
    clock().advance(1);
    EXPECT_EQ(nearestHour(date), 16);
}

TEST_F(NSDateCategoryTest, TextsFollowThePinnedTimeZone) {
    clock().setDate(at(2024, 3, 20, 15, 0));
    const sys::Date date = at(2024, 3, 20, 9, 15);
    EXPECT_EQ(formattedTime(date), "09:15");
    DeviceLocale::sharedInstance().setTimeZoneId("UTC");
    // 09:15 at +8 is 01:15 UTC. The instant is unchanged, so the zone must be looked up on each
    // call, and now is 07:00 UTC on the same day, which keeps the today form.
    EXPECT_EQ(formattedTime(date), "01:15");
    EXPECT_EQ(hour(date), 1);
}

}  // namespace
