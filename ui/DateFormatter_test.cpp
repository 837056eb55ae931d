/*
 * Checks formatting, parsing and AM/PM texts against one fixed instant, and the pinning of zone
 * and locale in DeviceLocale. The fixture pins Shanghai and Chinese before each test, so the
 * expected texts do not depend on the machine. Formatters read those pins when they are created,
 * so a test that changes a pin must build a new formatter to see it.
 */
#include "ui/DateFormatter.h"

#include <gtest/gtest.h>

#include "testing/SandboxTest.h"
#include "ui/DeviceLocale.h"
#include "ui/NSDateFormatter_Category.h"

namespace {

class DateFormatterTest : public testing::SandboxTest {
protected:
    void SetUp() override {
        SandboxTest::SetUp();
        DeviceLocale::sharedInstance().setTimeZoneId("Asia/Shanghai");
        DeviceLocale::sharedInstance().setLocaleId("zh_CN");
    }
};

// 2023-11-14 22:13:20 UTC, 06:13:20 on the 15th in Shanghai.
constexpr sys::Date kDate{1700000000};

TEST_F(DateFormatterTest, FormatsInTheDeviceZoneAndLocale) {
    EXPECT_EQ(defaultDateFormatter().dateFormat(), "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(defaultDateFormatter().stringFromDate(kDate), "2023-11-15 06:13:20");
    EXPECT_EQ(dateFormatterWithFormat("ah:mm EEEE").stringFromDate(kDate), "上午6:13 星期三");
    EXPECT_EQ(dateFormatterWithFormat("M月d日 'at' HH").stringFromDate(kDate), "11月15日 at 06");
    // A formatter without a pattern gives an empty text, not a default layout.
    EXPECT_EQ(dateFormatter().stringFromDate(kDate), "");

    DeviceLocale::sharedInstance().setTimeZoneId("UTC");
    DeviceLocale::sharedInstance().setLocaleId("en_US");
    DateFormatter utc("yyyy-MM-dd ah:mm EEEE");
    EXPECT_EQ(utc.timeZoneId(), "UTC");
    EXPECT_EQ(utc.localeId(), "en_US");
    // The same instant falls on the previous day in UTC, so the date, the half of the day and the
    // weekday all differ from the Shanghai texts.
    EXPECT_EQ(utc.stringFromDate(kDate), "2023-11-14 PM10:13 Tuesday");
}

TEST_F(DateFormatterTest, SetSymbolsReplaceTheLocalesMorningAndAfternoon) {
    DateFormatter formatter("MM/dd/yyyy hh:mm:a");
    EXPECT_EQ(formatter.stringFromDate(kDate), "11/15/2023 06:13:上午");
    formatter.setAMSymbol("AM");
    formatter.setPMSymbol("PM");
    EXPECT_EQ(formatter.stringFromDate(kDate), "11/15/2023 06:13:AM");
    // Twelve hours later it is 18:13 in Shanghai, which "hh" shows as 06 with the PM text.
    EXPECT_EQ(formatter.stringFromDate(sys::Date{kDate.secondsSince1970 + 12 * 3600}),
              "11/15/2023 06:13:PM");
    // Changing the pattern rebuilds the ICU formatter; the AM text set above must survive that.
    formatter.setDateFormat("a h");
    EXPECT_EQ(formatter.stringFromDate(kDate), "AM 6");
}

TEST_F(DateFormatterTest, ParsesOnlyTheWholeText) {
    const DateFormatter formatter = defaultDateFormatter();
    EXPECT_EQ(formatter.dateFromString("2023-11-15 06:13:20"), kDate);
    // A valid date followed by more text is refused, as is one that ends before the pattern does.
    EXPECT_EQ(formatter.dateFromString("2023-11-15 06:13:20 tail"), std::nullopt);
    EXPECT_EQ(formatter.dateFromString("2023-11-15"), std::nullopt);
    // Month 13 and day 45 must fail rather than roll over to a later date.
    EXPECT_EQ(formatter.dateFromString("2023-13-45 06:13:20"), std::nullopt);
    EXPECT_EQ(formatter.dateFromString(""), std::nullopt);
}

TEST_F(DateFormatterTest, ANewFormatReplacesTheOld) {
    DateFormatter formatter = dateFormatter();
    formatter.setDateFormat("HH:mm");
    EXPECT_EQ(formatter.dateFormat(), "HH:mm");
    EXPECT_EQ(formatter.stringFromDate(kDate), "06:13");
    // With no date fields the day is 1 January 1970. 06:13 in Shanghai, eight hours ahead, is
    // 22:13 UTC the day before: -7200 + 780 = -6420 seconds.
    EXPECT_EQ(formatter.dateFromString("06:13"), sys::Date{-2 * 3600 + 13 * 60});
}

TEST_F(DateFormatterTest, DeviceLocaleFallsBackToTheDevice) {
    DeviceLocale& device = DeviceLocale::sharedInstance();
    // This drops the pins made in SetUp, so the ids read next are the device's own.
    device.resetForTesting();
    const std::string deviceZone = device.timeZoneId();
    const std::string deviceLocale = device.localeId();
    EXPECT_FALSE(deviceZone.empty());
    EXPECT_FALSE(deviceLocale.empty());

    device.setTimeZoneId("Europe/Paris");
    device.setLocaleId("fr_FR");
    EXPECT_EQ(device.timeZoneId(), "Europe/Paris");
    EXPECT_EQ(device.localeId(), "fr_FR");
    // An empty id removes the pin; the locale stays pinned until the reset below.
    device.setTimeZoneId("");
    EXPECT_EQ(device.timeZoneId(), deviceZone);
    device.resetForTesting();
    EXPECT_EQ(device.localeId(), deviceLocale);
}

}  // namespace
