/*
 * Runs the version check against canned replies and looks at the alert that results. A test sets
 * the reply and, where needed, a stored decline date, calls check, which returns once the reply
 * has been processed, and then reads the alert's buttons and message. Time comes from the
 * fixture's clock, so days of waiting are skipped by advancing it. The last test also covers the
 * device upload, signed out and signed in.
 */
#include "shell/QYAPPConfig.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/foundation/UserDefaults.h"
#include "platform/uikit/Label.h"
#include "shell/ShellTestFixture.h"

namespace {

constexpr double kDay = 86400;

class VersionCheckTest : public shelltest::ShellTest {
protected:
    void replyStatus(const std::string& status) {
        // The raw string is cut in two so that the status can be inserted as a JSON string, which
        // is how showVersionReply compares it.
        service.reply("GET", QYAPPConfig::kVersionPath,
                      R"({"errCode":200,"data":{"title":"新版本","msg":"更好用了","status":")" +
                          status + R"(","url":"https://h.example/download"}})");
    }
    void check(bool showAlert) {
        // Compared with the service's total, so the wait ends on this check's own request. A
        // request sent by other means before a check would put the two counts out of step.
        const std::size_t expected = ++requests_;
        QYAPPConfig::checkNewVersionShowAlert(showAlert);
        ASSERT_TRUE(loop().runUntil([&] {
            return service.requestCount() == expected && !app().isNetworkActivityIndicatorVisible();
        }));
        // Lets callbacks and tasks that are still queued finish before the caller looks for an
        // alert.
        loop().runUntilIdle();
    }
    static std::vector<std::string> buttons(const sys::AlertView& alert) {
        std::vector<std::string> titles;
        for (std::int64_t i = 0; i < alert.numberOfButtons(); ++i)
            titles.push_back(alert.buttonTitleAtIndex(i));
        return titles;
    }

private:
    std::size_t requests_ = 0;
};

TEST_F(VersionCheckTest, WhatEachAnswerShows) {
    struct Case {
        const char* status;
        bool showAlert;
        std::optional<double> declinedDaysAgo;
        std::vector<std::string> buttons;  // empty: no alert
        const char* message;
    };
    // The rows around 5 days pin the limit: exactly 5 days is still quiet, one second more (5 +
    // 1/86400 days) is due. Negative values place the decline in the future and follow the same
    // limit.
    const Case cases[] = {
        {"1", false, std::nullopt, {"升级"}, "更好用了"},
        {"1", false, 1, {"升级"}, "更好用了"},
        {"2", false, std::nullopt, {"取消", "升级"}, "更好用了"},
        {"2", false, 1.0 / 24, {}, nullptr},
        {"2", false, 4.99, {}, nullptr},
        {"2", false, 5, {}, nullptr},
        {"2", false, -4.99, {}, nullptr},
        {"2", false, 5 + 1.0 / kDay, {"取消", "升级"}, "更好用了"},
        {"2", false, -6, {"取消", "升级"}, "更好用了"},
        {"0", false, std::nullopt, {}, nullptr},
        {"0", true, std::nullopt, {"确定"}, QYAPPConfig::kUpToDateText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.showAlert ? " asked" : " silent"));
        // Starts each row from a fresh fixture, so no alert or decline date carries over from the
        // row before.
        TearDown();
        SetUp();
        replyStatus(c.status);
        if (c.declinedDaysAgo) {
            // The row's days become seconds before now: 1/24 day is 3600 s ago, and -6 gives a
            // date 6 days ahead.
            sys::UserDefaults::standard().setObject(
                sys::Date{loop().now() - *c.declinedDaysAgo * kDay}, QYAPPConfig::kAlertDateKey);
        }
        check(c.showAlert);
        if (c.buttons.empty()) {
            EXPECT_EQ(alert(), nullptr);
            continue;
        }
        ASSERT_NE(alert(), nullptr);
        EXPECT_EQ(buttons(*alert()), c.buttons);
        EXPECT_EQ(alert()->message(), c.message);
    }
}

TEST_F(VersionCheckTest, DecliningStartsTheQuietPeriodUpgradingLeaves) {
    replyStatus("2");
    check(false);
    alert()->pressButtonWithTitle("升级");
    EXPECT_EQ(app().openedURLs(), (std::vector<std::string>{"https://h.example/download"}));
    // Upgrading leaves no date, which is why the next check can show the optional alert again
    // without moving the clock.
    EXPECT_FALSE(sys::UserDefaults::standard().dateForKey(QYAPPConfig::kAlertDateKey));

    check(false);
    alert()->pressButtonWithTitle("取消");
    EXPECT_EQ(
        sys::UserDefaults::standard().dateForKey(QYAPPConfig::kAlertDateKey)->secondsSince1970,
        loop().now());
    // One hour after the decline is within the quiet period.
    clock().advance(3600);
    check(false);
    EXPECT_EQ(alert(), nullptr);
    // 3600 s plus 432000 s make 435600 s since the decline, just past the limit.
    clock().advance(5 * kDay);
    check(false);
    EXPECT_NE(alert(), nullptr);
}

TEST_F(VersionCheckTest, FailuresShowOnlyWhenAskedAndTheDeviceGoesUpSignedIn) {
    // A 500 reply takes the request's failure path. The silent check runs first, so the text found
    // after the second one must come from that one.
    service.reply("GET", QYAPPConfig::kVersionPath, "down", 500, "text/plain");
    check(false);
    EXPECT_EQ(app().keyWindow()->findByText(QYAPPConfig::kCheckFailedText), nullptr);
    check(true);
    EXPECT_NE(app().keyWindow()->findByText(QYAPPConfig::kCheckFailedText), nullptr);
    const auto sent = service.lastRequest();
    // Type 1 is what goes up when the bundle identifier is not the in-house one.
    EXPECT_EQ(sent.queryValue("type"), "1");
    EXPECT_EQ(sent.queryValue("version"), "1.0.0");

    QYAPPConfig::requestUpdateDeviceInfo();
    // Gives a request the chance to go out before its absence is checked.
    loop().runUntilIdle();
    EXPECT_TRUE(service.requests("POST", "/api/user/user_extend").empty()) << "signed out";
    signIn(1);
    service.reply("POST", "/api/user/user_extend", R"({"errCode":200})");
    QYAPPConfig::requestUpdateDeviceInfo();
    ASSERT_TRUE(loop().runUntil(
        [&] { return !service.requests("POST", "/api/user/user_extend").empty(); }));
    const auto device = service.requests("POST", "/api/user/user_extend")[0];
    EXPECT_EQ(device.formValue("minfo"), "设备类型：iPhone8,1 系统版本：9.3 app版本：1.0.0");
    EXPECT_EQ(device.formValue("mtype"), "1");
    EXPECT_EQ(device.formValue("token"), "token-42");
}

}  // namespace
