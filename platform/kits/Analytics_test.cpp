/*
 * Reports settings, page views and events to the shared analytics object, reads them back, and
 * checks that the global test reset clears them.
 */
#include "platform/kits/Analytics.h"

#include <gtest/gtest.h>

#include "platform/foundation/TestReset.h"

namespace {

TEST(AnalyticsTest, RecordsWhatTheAppReportedUntilReset) {
    auto& analytics = sys::Analytics::shared();
    analytics.setCrashReportEnabled(true);
    analytics.setAppVersion("2.1.0");
    analytics.start("0123456789abcdef01234567", 0);
    analytics.beginLogPageView("HomeVC");
    analytics.endLogPageView("HomeVC");
    analytics.event("sp_1", "场景");
    // Has no label, and the comparison below expects it to be absent rather than empty.
    analytics.event("sp_4");

    EXPECT_TRUE(analytics.isStarted());
    EXPECT_TRUE(analytics.crashReportEnabled());
    EXPECT_EQ(analytics.appVersion(), "2.1.0");
    EXPECT_EQ(analytics.appKey(), "0123456789abcdef01234567");
    // The start call above named no channel, so the default applies.
    EXPECT_EQ(analytics.channelId(), std::nullopt);
    using Kind = sys::Analytics::PageView::Kind;
    EXPECT_EQ(analytics.pageViews(), (std::vector<sys::Analytics::PageView>{
                                         {Kind::Begin, "HomeVC"}, {Kind::End, "HomeVC"}}));
    EXPECT_EQ(analytics.events(),
              (std::vector<sys::Analytics::Event>{{"sp_1", "场景"}, {"sp_4", std::nullopt}}));

    // Uses the global reset instead of resetForTesting, which also shows that shared() registered
    // its hook.
    sys::TestReset::resetAll();
    EXPECT_FALSE(analytics.isStarted());
    EXPECT_TRUE(analytics.pageViews().empty());
    EXPECT_TRUE(analytics.events().empty());
}

}  // namespace
