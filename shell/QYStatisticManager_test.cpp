/*
 * Checks the statistics hit and the analytics event against a fixture service that answers
 * /c.html. Hits travel through the event loop, so the test runs it until they arrive, while
 * analytics events can be read straight after the call.
 */
#include "shell/QYStatisticManager.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/kits/Analytics.h"
#include "shell/ShellTestFixture.h"
#include "shell/TavikManager.h"

namespace {

class StatisticsTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        service.reply("GET", "/c.html", "ok", 200, "text/plain");
    }
    // Names without values, so a test can compare the exact set of parameters a hit carries.
    static std::set<std::string> keys(const testing::RecordedRequest& request) {
        std::set<std::string> names;
        for (const auto& [key, value] : request.query) names.insert(key);
        return names;
    }
};

TEST_F(StatisticsTest, AHitCarriesTheEventAsTagAndRaisesTheSameAnalyticsEvent) {
    // The empty id must leave no trace: the checks below expect only the two later events.
    QYStatisticManager::requestToSubmitStatisticDataWithPath("", sys::Dictionary{{"a", "1"}});
    // The caller's own "tag" of "mine" must lose to the event id, so this hit is found under
    // "rank_chat_click".
    QYStatisticManager::requestToSubmitStatisticDataWithPath(
        "rank_chat_click", sys::Dictionary{{"uid", "7"}, {"tag", "mine"}});
    // A null Value is no dictionary, so this hit carries only the tag and what the engine adds.
    QYStatisticManager::requestToSubmitStatisticDataWithPath("home_url_click", sys::Value());
    EXPECT_EQ(sys::Analytics::shared().events(),
              (std::vector<sys::Analytics::Event>{{"rank_chat_click", std::nullopt},
                                                  {"home_url_click", std::nullopt}}))
        << "at once, without waiting for the hit";
    ASSERT_TRUE(loop().runUntil([&] { return service.requests("GET", "/c.html").size() == 2; }));

    std::map<std::string, testing::RecordedRequest> byTag;
    // Indexing by tag frees the checks from the order in which the two hits arrive.
    for (const auto& hit : service.requests("GET", "/c.html")) byTag[*hit.queryValue("tag")] = hit;
    EXPECT_EQ(byTag["rank_chat_click"].queryValue("uid"), "7");
    EXPECT_EQ(keys(byTag["home_url_click"]),
              (std::set<std::string>{"tag", "device_os", "version", "sys_ver", "s"}));
}

TEST_F(StatisticsTest, TheReporterStartsWithKeyAndVersionAndTakesLabels) {
    TavikManager::tavikTrack();
    TavikManager::addEventWithID("sp_1", "场景");
    auto& analytics = sys::Analytics::shared();
    EXPECT_TRUE(analytics.isStarted());
    EXPECT_TRUE(analytics.crashReportEnabled());
    EXPECT_EQ(analytics.appVersion(), "1.0.0");
    EXPECT_EQ(analytics.appKey().size(), 24u);
    EXPECT_EQ(analytics.reportPolicy(), 0);
    EXPECT_EQ(analytics.channelId(), std::nullopt);
    EXPECT_EQ(analytics.events().back(), (sys::Analytics::Event{"sp_1", "场景"}));
}

}  // namespace
